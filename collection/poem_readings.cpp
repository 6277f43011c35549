#include "collection/poem_readings.h"

#include "base/gbk_text.h"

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
    QByteArray utf8 = reading.toUtf8();
    utf8.truncate(255);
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

bool hasRows(const SqliteConnection &connection, const char *table)
{
    SqliteStatement exists = connection.prepare("select 1 from sqlite_master where type = 'table' and name = ?");
    exists.bind(1, QByteArray(table));
    if (!exists.step())
        return false;
    SqliteStatement any = connection.prepare(QByteArray("select 1 from ") + table + " limit 1");
    return any.step();
}

// The characters' own readings laid out for reading poems: an index into the
// distinct readings for each BMP character, the few others in a hash.
struct ReadingTable
{
    QStringList distinct{QString()};
    std::vector<quint16> bmp = std::vector<quint16>(0x10000, 0);
    DefaultReadings others;

    explicit ReadingTable(const DefaultReadings &defaults)
    {
        QHash<QString, quint16> indexes;
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
            if (it.key() > 0xFFFF) {
                others.insert(it.key(), it.value());
                continue;
            }
            auto found = indexes.constFind(it.value());
            if (found == indexes.cend()) {
                found = indexes.insert(it.value(), quint16(distinct.size()));
                distinct.append(it.value());
            }
            bmp[it.key()] = *found;
        }
    }

    const QString &operator[](char32_t c) const
    {
        if (c <= 0xFFFF)
            return distinct.at(bmp[c]);
        const auto found = others.constFind(c);
        return found == others.cend() ? distinct.front() : *found;
    }
};

// The field's readings: each character's own, then the exceptions.
std::optional<QStringList> applyExceptions(QStringView text, QByteArrayView exceptions, const ReadingTable &table);

DefaultReadings readDefaults(const SqliteConnection &connection)
{
    SqliteStatement statement = connection.prepare("select characters, readings from reading_default");
    DefaultReadings defaults;
    while (statement.step()) {
        const QList<uint> characters = QString::fromUtf8(statement.columnView(0)).toUcs4();
        const std::optional<QStringList> readings = decodeReadings(statement.columnView(1));
        if (!readings || readings->size() != characters.size())
            throw DatabaseError("the characters' readings (table reading_default) are damaged");
        defaults.reserve(defaults.size() + characters.size());
        for (qsizetype i = 0; i < characters.size(); ++i) {
            if (!readings->at(i).isEmpty())
                defaults.insert(char32_t(characters[i]), readings->at(i));
        }
    }
    return defaults;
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

std::optional<QStringList> applyReadingExceptions(QStringView text, QByteArrayView exceptions,
                                                  const DefaultReadings &defaults)
{
    return applyExceptions(text, exceptions, ReadingTable(defaults));
}

namespace {

std::optional<QStringList> applyExceptions(QStringView text, QByteArrayView exceptions, const ReadingTable &table)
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

} // namespace

bool hasPoemReadings(const SqliteConnection &connection)
{
    return hasRows(connection, "reading") && hasRows(connection, "reading_default");
}

std::optional<PoemReadings> readPoemReadings(const SqliteConnection &connection, const QString &id)
{
    bool isNumber = false;
    const qint64 rowId = id.trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    std::optional<SqliteStatement> statement;
    try {
        statement.emplace(connection.prepare(
            "select s.title, s.zz, s.nr, r.title, r.zz, r.nr from reading r join shi s on s.id = r.id where r.id = ?"));
    } catch (const DatabaseError &) {
        // Looked for only when the statement fails, so that a poem's readings
        // stay one lookup: a collection written before the readings has none,
        // while any other failure is reported.
        if (hasRows(connection, "reading"))
            throw;
        return std::nullopt;
    }
    statement->bind(1, rowId);
    if (!statement->step())
        return std::nullopt;
    const std::shared_ptr<const ReadingTable> table
        = connection.cached<ReadingTable>("collection::readPoemReadings",
                                          [&] { return ReadingTable(readDefaults(connection)); });
    std::optional<QStringList> fields[3];
    for (int column = 0; column < 3; ++column) {
        fields[column]
            = applyExceptions(gbk::decode(statement->columnView(column)), statement->columnView(column + 3), *table);
        if (!fields[column])
            throw DatabaseError(QStringLiteral("the readings of poem %1 are damaged").arg(rowId).toStdString());
    }
    return PoemReadings{std::move(*fields[0]), std::move(*fields[1]), std::move(*fields[2])};
}

} // namespace collection
