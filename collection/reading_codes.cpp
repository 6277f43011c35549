#include "collection/reading_codes.h"

namespace collection {

// Tone-marked Mandarin syllables: every one the phrase table of
// @pinyin-pro/data and the Unicode Han database's kMandarin write, those of
// the collection's readings first, commonest first, so that they take one
// byte. A stored code is a position in this list: never reorder it, only
// append.
extern const char kSyllables[];

namespace {

// 0x00..0x03: a run of 1..4 entries without a reading (a line ends with
// "。\r\n", three of them); 0x04..0xDF: the 220 commonest syllables;
// 0xE0..0xFE and a second byte: the others; 0xFF, a length and UTF-8: a
// reading the table lacks.
constexpr int kLongestRun = 4;
constexpr unsigned char kOneByteFirst = kLongestRun;
constexpr unsigned char kTwoByteFirst = 0xE0;
constexpr unsigned char kLiteral = 0xFF;
constexpr int kOneByteCount = kTwoByteFirst - kOneByteFirst;
constexpr int kTwoByteCount = (kLiteral - kTwoByteFirst) * 256;

const QHash<QString, int> &syllableCodes()
{
    static const QHash<QString, int> codes = [] {
        QHash<QString, int> result;
        const QStringList &syllables = readingSyllables();
        for (int i = 0; i < syllables.size(); ++i)
            result.insert(syllables.at(i), i);
        return result;
    }();
    return codes;
}

// One non-empty reading.
void appendSyllable(QByteArray &out, const QString &reading)
{
    const QHash<QString, int> &codes = syllableCodes();
    const auto found = codes.constFind(reading);
    if (found != codes.cend() && *found < kOneByteCount + kTwoByteCount) {
        const int code = *found;
        if (code < kOneByteCount) {
            out.append(char(kOneByteFirst + code));
        } else {
            const int rest = code - kOneByteCount;
            out.append(char(kTwoByteFirst + rest / 256));
            out.append(char(rest % 256));
        }
        return;
    }
    // A length byte: a reading (a syllable, a few bytes) longer than that is
    // cut, at a character's end so that it stays UTF-8.
    QByteArray utf8 = reading.toUtf8();
    for (QString cut = reading; utf8.size() > 255; utf8 = cut.toUtf8())
        cut.chop(1);
    out.append(char(kLiteral));
    out.append(char(utf8.size()));
    out.append(utf8);
}

// The entries of the code at bytes[pos], which it advances past the code;
// none when the code is damaged. Empty entries come back as `empties`.
std::optional<QString> readCode(QByteArrayView bytes, qsizetype &pos, int &empties)
{
    const QStringList &syllables = readingSyllables();
    empties = 0;
    const auto first = static_cast<unsigned char>(bytes[pos++]);
    if (first < kOneByteFirst) {
        empties = first + 1;
        return QString();
    }
    if (first < kTwoByteFirst) {
        if (first - kOneByteFirst >= syllables.size())
            return std::nullopt;
        return syllables.at(first - kOneByteFirst);
    }
    if (pos >= bytes.size())
        return std::nullopt;
    if (first < kLiteral) {
        const int code = kOneByteCount + (first - kTwoByteFirst) * 256 + static_cast<unsigned char>(bytes[pos++]);
        if (code >= syllables.size())
            return std::nullopt;
        return syllables.at(code);
    }
    const int length = static_cast<unsigned char>(bytes[pos++]);
    if (length == 0 || length > bytes.size() - pos)
        return std::nullopt;
    const QString reading = QString::fromUtf8(bytes.sliced(pos, length));
    pos += length;
    return reading;
}

} // namespace

const QStringList &readingSyllables()
{
    static const QStringList syllables = QString::fromUtf8(kSyllables).split(u' ', Qt::SkipEmptyParts);
    return syllables;
}

QByteArray encodeReadings(const QStringList &readings)
{
    QByteArray out;
    out.reserve(readings.size() + readings.size() / 2);
    for (qsizetype i = 0; i < readings.size(); ++i) {
        if (!readings.at(i).isEmpty()) {
            appendSyllable(out, readings.at(i));
            continue;
        }
        int run = 1;
        while (run < kLongestRun && i + 1 < readings.size() && readings.at(i + 1).isEmpty()) {
            ++run;
            ++i;
        }
        out.append(char(run - 1));
    }
    return out;
}

std::optional<QStringList> decodeReadings(QByteArrayView bytes)
{
    QStringList out;
    out.reserve(bytes.size());
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        int empties = 0;
        const std::optional<QString> reading = readCode(bytes, pos, empties);
        if (!reading)
            return std::nullopt;
        if (empties == 0)
            out.append(*reading);
        for (int k = 0; k < empties; ++k)
            out.append(QString());
    }
    return out;
}

QByteArray encodeReadingExceptions(QStringView text, const QStringList &readings, const DefaultReadings &defaults)
{
    QByteArray out;
    const QList<uint> characters = text.toUcs4();
    qsizetype previous = 0;
    for (qsizetype i = 0; i < characters.size() && i < readings.size(); ++i) {
        const QString &reading = readings.at(i);
        if (reading == defaults.value(char32_t(characters[i])))
            continue;
        for (quint64 gap = quint64(i - previous);; gap >>= 7) {
            if (gap < 0x80) {
                out.append(char(gap));
                break;
            }
            out.append(char(0x80 | (gap & 0x7F)));
        }
        if (reading.isEmpty())
            out.append('\0');
        else
            appendSyllable(out, reading);
        previous = i;
    }
    return out;
}

DefaultReadingTable::DefaultReadingTable(const DefaultReadings &defaults)
{
    QHash<QString, quint16> indexes;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        if (it.key() > 0xFFFF) {
            m_others.insert(it.key(), it.value());
            continue;
        }
        auto found = indexes.constFind(it.value());
        if (found == indexes.cend()) {
            found = indexes.insert(it.value(), quint16(m_distinct.size()));
            m_distinct.append(it.value());
        }
        m_bmp[it.key()] = *found;
    }
}

std::optional<QStringList> applyReadingExceptions(QStringView text, QByteArrayView exceptions,
                                                  const DefaultReadings &defaults)
{
    return applyReadingExceptions(text, exceptions, DefaultReadingTable(defaults));
}

std::optional<QStringList> applyReadingExceptions(QStringView text, QByteArrayView exceptions,
                                                  const DefaultReadingTable &table)
{
    QStringList out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        out.append(table[c]);
    }

    qsizetype position = 0;
    qsizetype pos = 0;
    while (pos < exceptions.size()) {
        quint64 gap = 0;
        for (int shift = 0;; shift += 7) {
            if (pos >= exceptions.size() || shift > 28)
                return std::nullopt;
            const auto byte = static_cast<unsigned char>(exceptions[pos++]);
            gap |= quint64(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        if (pos >= exceptions.size() || gap >= quint64(out.size() - position))
            return std::nullopt;
        position += qsizetype(gap);
        int empties = 0;
        const std::optional<QString> reading = readCode(exceptions, pos, empties);
        if (!reading || empties > 1)
            return std::nullopt;
        out[position] = *reading;
    }
    return out;
}

} // namespace collection
