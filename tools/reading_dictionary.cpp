#include "tools/reading_dictionary.h"

#include "tools/corpus.h"
#include "tools/reading_overrides.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace builder {

namespace {

// A character the table lacks counts as rarer than its rarest word (2e-12),
// so that a known word always wins over it.
constexpr double kUnknownFrequency = 1e-13;
// Our words count as an everyday word does (中国 is 1e-7, 明月 5e-10): enough
// to win over a split into rarer words around them, not over a common one.
constexpr double kOverrideFrequency = 1e-9;
// The whole table has some 349,000 words; a fraction of that is a damaged or
// wrong file.
constexpr qsizetype kLeastWords = 100000;

std::vector<char32_t> codePoints(QStringView text)
{
    std::vector<char32_t> out;
    out.reserve(std::size_t(text.size()));
    for (const char32_t c : text.toUcs4())
        out.push_back(c);
    return out;
}

// 1–4 for a tone mark, 0 for none (the neutral tone).
int toneOf(const QString &reading)
{
    static const QString marks[]
        = {QStringLiteral("āēīōūǖ"), QStringLiteral("áéíóúǘ"), QStringLiteral("ǎěǐǒǔǚ"), QStringLiteral("àèìòùǜ")};
    for (const QChar c : reading) {
        for (int tone = 0; tone < 4; ++tone) {
            if (marks[tone].contains(c))
                return tone + 1;
        }
    }
    return 0;
}

} // namespace

ReadingDictionary::ReadingDictionary(const QByteArray &completeJson, const QByteArray &traditionalJson,
                                     QHash<char32_t, QString> fallback, const QString &source)
    : m_fallback(std::move(fallback))
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(completeJson, &error);
    if (!document.isObject())
        throw BuildError(QStringLiteral("%1: not the phrase table (%2)").arg(source, error.errorString()));
    const QJsonObject words = document.object();
    if (words.size() < kLeastWords)
        throw BuildError(QStringLiteral("%1: only %2 words, at least %3 expected: is the file damaged?")
                             .arg(source)
                             .arg(words.size())
                             .arg(kLeastWords));
    m_words.reserve(words.size());
    for (auto it = words.constBegin(); it != words.constEnd(); ++it) {
        const QJsonArray entry = it.value().toArray();
        addWord(it.key(), entry.at(0).toString(), entry.at(1).toDouble());
    }

    const QJsonObject traditional = QJsonDocument::fromJson(traditionalJson).object();
    for (auto it = traditional.constBegin(); it != traditional.constEnd(); ++it) {
        const QList<uint> from = it.key().toUcs4();
        const QList<uint> to = it.value().toString().toUcs4();
        if (from.size() == 1 && to.size() == 1)
            m_simplified.insert(from.front(), to.front());
    }
    applyOverrides();
}

ReadingDictionary ReadingDictionary::fromWords(const QHash<QString, std::pair<QString, double>> &words,
                                               QHash<char32_t, QString> fallback)
{
    ReadingDictionary dictionary;
    dictionary.m_fallback = std::move(fallback);
    for (auto it = words.constBegin(); it != words.constEnd(); ++it)
        dictionary.addWord(it.key(), it.value().first, it.value().second);
    dictionary.applyOverrides();
    return dictionary;
}

void ReadingDictionary::addWord(const QString &text, const QString &readings, double frequency)
{
    const QStringList syllables = readings.split(u' ', Qt::SkipEmptyParts);
    const qsizetype length = text.toUcs4().size();
    // A word whose readings do not line up with its characters would shift
    // every reading after it.
    if (length == 0 || syllables.size() != length || !(frequency > 0))
        return;
    m_words.insert(text, {syllables, std::log(frequency)});
    m_longestWord = std::max(m_longestWord, int(length));
}

void ReadingDictionary::applyOverrides()
{
    for (const ReadingOverride &entry : readingOverrides()) {
        switch (entry.kind) {
        case ReadingOverride::Kind::Phrase: {
            const auto known = m_words.constFind(entry.text);
            const double frequency = known == m_words.cend()
                                         ? kOverrideFrequency
                                         : std::max(kOverrideFrequency, std::exp(known->logFrequency));
            addWord(entry.text, entry.readings, frequency);
            break;
        }
        case ReadingOverride::Kind::Character:
            m_characterOverrides.insert(entry.text.toUcs4().front(), entry.readings);
            break;
        case ReadingOverride::Kind::ClauseEnd:
            m_clauseEndOverrides.insert(entry.text.toUcs4().front(), entry.readings);
            break;
        }
    }
}

bool ReadingDictionary::hasReading(char32_t c) const
{
    if (m_characterOverrides.contains(c) || m_fallback.contains(c))
        return true;
    const char32_t simple = m_simplified.value(c, c);
    return m_words.contains(QString::fromUcs4(&simple, 1)) || m_fallback.contains(simple);
}

QString ReadingDictionary::readingAlone(char32_t c) const
{
    const auto character = m_characterOverrides.constFind(c);
    if (character != m_characterOverrides.cend())
        return *character;
    const char32_t simple = m_simplified.value(c, c);
    const auto word = m_words.constFind(QString::fromUcs4(&simple, 1));
    if (word != m_words.cend())
        return word->readings.front();
    return m_fallback.value(c, m_fallback.value(simple));
}

QStringList ReadingDictionary::readingsOf(QStringView text) const
{
    const std::vector<char32_t> points = codePoints(text);
    QStringList out;
    out.reserve(qsizetype(points.size()));
    std::size_t i = 0;
    while (i < points.size()) {
        if (!hasReading(points[i])) {
            out.append(QString());
            ++i;
            continue;
        }
        std::vector<char32_t> run;
        while (i < points.size() && hasReading(points[i]))
            run.push_back(points[i++]);
        readRun(run, out);
    }
    return out;
}

// The likeliest segmentation of one clause: the words whose frequencies
// multiply to the most (logarithms summed), by dynamic programming over the
// positions; then each word's readings.
void ReadingDictionary::readRun(const std::vector<char32_t> &run, QStringList &out) const
{
    const std::size_t n = run.size();
    std::vector<char32_t> simple(n);
    for (std::size_t k = 0; k < n; ++k)
        simple[k] = m_simplified.value(run[k], run[k]);

    std::vector<double> best(n + 1, -std::numeric_limits<double>::infinity());
    std::vector<std::size_t> start(n + 1, 0);
    best[0] = 0;
    for (std::size_t end = 1; end <= n; ++end) {
        const std::size_t first = end > std::size_t(m_longestWord) ? end - std::size_t(m_longestWord) : 0;
        for (std::size_t begin = first; begin < end; ++begin) {
            if (best[begin] == -std::numeric_limits<double>::infinity())
                continue;
            const auto word = m_words.constFind(QString::fromUcs4(simple.data() + begin, qsizetype(end - begin)));
            double score;
            if (word != m_words.cend())
                score = word->logFrequency;
            else if (end - begin == 1)
                score = std::log(kUnknownFrequency);
            else
                continue;
            if (best[begin] + score > best[end]) {
                best[end] = best[begin] + score;
                start[end] = begin;
            }
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> words;
    for (std::size_t end = n; end > 0; end = start[end])
        words.emplace_back(start[end], end);
    std::reverse(words.begin(), words.end());

    QStringList readings;
    std::vector<bool> single(n, false);
    for (const auto &[begin, end] : words) {
        if (end - begin > 1) {
            readings.append(m_words.value(QString::fromUcs4(simple.data() + begin, qsizetype(end - begin))).readings);
            continue;
        }
        single[begin] = true;
        const auto clauseEnd = m_clauseEndOverrides.constFind(run[begin]);
        if (end == n && clauseEnd != m_clauseEndOverrides.cend())
            readings.append(*clauseEnd);
        else
            readings.append(readingAlone(run[begin]));
    }

    // 一 and 不 change tone before another syllable, as the table writes them
    // inside its words (一片 yí piàn, 不语 bù yǔ): 不 is bú before a fourth
    // tone; 一 is yí before a fourth tone, yì before the others and yī at the
    // end of a clause.
    for (std::size_t k = 0; k < n; ++k) {
        if (!single[k] || (run[k] != U'一' && run[k] != U'不'))
            continue;
        const int next = k + 1 < n ? toneOf(readings.at(qsizetype(k + 1))) : 0;
        if (run[k] == U'不')
            readings[qsizetype(k)] = next == 4 ? QStringLiteral("bú") : QStringLiteral("bù");
        else
            readings[qsizetype(k)] = next == 4   ? QStringLiteral("yí")
                                     : next == 0 ? QStringLiteral("yī")
                                                 : QStringLiteral("yì");
    }
    out.append(readings);
}

QHash<char32_t, QString> mandarinReadings(const QByteArray &unihanText)
{
    QHash<char32_t, QString> readings;
    for (const QByteArray &line : unihanText.split('\n')) {
        // "U+4E00<TAB>kMandarin<TAB>yī"
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3 || fields[1] != "kMandarin" || !fields[0].startsWith("U+"))
            continue;
        bool ok = false;
        const uint code = fields[0].mid(2).toUInt(&ok, 16);
        const QList<QByteArray> values = fields[2].trimmed().split(' ');
        if (ok && !values.isEmpty() && !values.front().isEmpty())
            readings.insert(char32_t(code), QString::fromUtf8(values.front()));
    }
    return readings;
}

} // namespace builder
