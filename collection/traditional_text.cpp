#include "collection/traditional_text.h"

#include <QStringView>

#include <opencc.h>

#include <memory>
#include <utility>
#include <vector>

namespace collection {

namespace {

class Converter
{
public:
    explicit Converter(const char *configuration)
        : m_handle(opencc_open(configuration))
    {
    }
    ~Converter()
    {
        if (isOpen())
            opencc_close(m_handle);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool isOpen() const { return m_handle != reinterpret_cast<opencc_t>(-1); }

    QString convert(const QString &text) const
    {
        if (!isOpen())
            return text;
        const QByteArray utf8 = text.toUtf8();
        const std::unique_ptr<char, decltype(&opencc_convert_utf8_free)> converted(
            opencc_convert_utf8(m_handle, utf8.constData(), std::size_t(utf8.size())), &opencc_convert_utf8_free);
        if (!converted)
            return text;
        return QString::fromUtf8(converted.get());
    }

private:
    opencc_t m_handle;
};

// Each direction is opened on its first use: a reader who never asks for
// traditional characters never loads their dictionaries.
const Converter &simplifying()
{
    static const Converter instance(OPENCC_DEFAULT_CONFIG_TRAD_TO_SIMP);
    return instance;
}

const Converter &traditionalising()
{
    static const Converter instance(OPENCC_DEFAULT_CONFIG_SIMP_TO_TRAD);
    return instance;
}

bool needsConversion(const QString &text)
{
    // Latin text, digits and punctuation of ASCII are never converted; they
    // also spare a pinyin search from loading the dictionaries.
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return true;
    }
    return false;
}

QString convertWith(const Converter &(*converter)(), const QString &text)
{
    if (!needsConversion(text))
        return text;
    // OpenCC stops at a NUL character; the pieces around it are converted
    // one by one so nothing after it is lost.
    if (text.contains(QChar(0))) {
        QStringList pieces = text.split(QChar(0));
        for (QString &piece : pieces)
            piece = convertWith(converter, piece);
        return pieces.join(QChar(0));
    }
    return converter().convert(text);
}

// Whether both texts have the same length and their line breaks at the same
// places, so that each line of one is as long as the same line of the other.
bool linesAlign(const QString &text, const QString &converted)
{
    if (text.size() != converted.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if ((text[i] == u'\n') != (converted[i] == u'\n'))
            return false;
    }
    return true;
}

// The line with each character kept in its place: the characters whose own
// conversion has another length than they have stay as they are, and the
// runs between them are converted as wholes, so their phrases still choose
// their characters; a run whose conversion changes its length all the same
// (a phrase of another length) is converted character by character. A
// surrogate pair is one character.
QString traditionalInPlace(QStringView line)
{
    QStringList characters;
    for (qsizetype i = 0; i < line.size();) {
        const qsizetype length
            = line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate() ? 2 : 1;
        characters.append(line.sliced(i, length).toString());
        i += length;
    }
    const QStringList alone = toTraditional(characters);
    // The runs between the characters kept, each as the characters it spans.
    QStringList runs;
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    qsizetype runStart = 0;
    for (qsizetype k = 0; k <= characters.size(); ++k) {
        if (k < characters.size() && alone[k].size() == characters[k].size())
            continue;
        runs.append(characters.mid(runStart, k - runStart).join(QString()));
        spans.emplace_back(runStart, k);
        runStart = k + 1;
    }
    const QStringList convertedRuns = toTraditional(runs);
    QString aligned;
    aligned.reserve(line.size());
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const auto [from, to] = spans[std::size_t(r)];
        if (convertedRuns[r].size() == runs[r].size()) {
            aligned += convertedRuns[r];
        } else {
            for (qsizetype k = from; k < to; ++k)
                aligned += alone[k];
        }
        // The character that ended the run, which stays as it is.
        if (to < characters.size())
            aligned += characters[to];
    }
    return aligned;
}

} // namespace

QString toSimplified(const QString &text)
{
    return convertWith(&simplifying, text);
}

bool simplifiedConversionAvailable()
{
    return simplifying().isOpen();
}

QString toTraditional(const QString &text)
{
    return convertWith(&traditionalising, text);
}

QStringList toTraditional(const QStringList &texts)
{
    // OpenCC keeps line breaks and none of its phrases holds one, so the texts
    // joined by line breaks convert as each would alone, and the breaks show
    // where each text's conversion ends.
    const QString joined = texts.join(u'\n');
    const QString converted = toTraditional(joined);
    if (converted == joined)
        return texts;
    QStringList result;
    result.reserve(texts.size());
    qsizetype from = 0;
    for (const QString &text : texts) {
        if (from > converted.size())
            break;
        // A text's own line breaks are in its conversion too; the one after
        // them ends it (the last text ends with the whole).
        qsizetype end = from;
        for (qsizetype own = text.count(u'\n'); own > 0 && end >= 0; --own) {
            end = converted.indexOf(u'\n', end);
            if (end >= 0)
                ++end;
        }
        if (end < 0)
            break;
        end = converted.indexOf(u'\n', end);
        if (end < 0)
            end = converted.size();
        result.append(converted.sliced(from, end - from));
        from = end + 1;
    }
    if (result.size() == texts.size() && from == converted.size() + 1)
        return result;
    // The line breaks came back otherwise than they went in: each text alone.
    result.clear();
    for (const QString &text : texts)
        result.append(toTraditional(text));
    return result;
}

QString toTraditionalAligned(const QString &text)
{
    const QString converted = toTraditional(text);
    if (linesAlign(text, converted))
        return converted;
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    const QList<QStringView> convertedLines = QStringView(converted).split(u'\n');
    const bool sameLines = lines.size() == convertedLines.size();
    QString aligned;
    aligned.reserve(text.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            aligned += u'\n';
        if (sameLines && convertedLines[i].size() == lines[i].size())
            aligned += convertedLines[i];
        else
            aligned += traditionalInPlace(lines[i]);
    }
    return aligned;
}

bool traditionalConversionAvailable()
{
    return traditionalising().isOpen();
}

} // namespace collection
