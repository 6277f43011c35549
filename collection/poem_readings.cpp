#include "collection/poem_readings.h"

#include <QHash>

namespace collection {

// Tone-marked Mandarin syllables: every one the phrase table of
// @pinyin-pro/data and the Unicode Han database's kMandarin write, those of
// the collection's readings first, commonest first, so that they take one
// byte. A stored code is a position in this list: never reorder it, only
// append.
extern const char kSyllables[];

namespace {

// 0x00..0x03: a run of 1..4 characters without a reading (a line ends with
// "。\r\n", three of them); 0x04..0xDF: the 220 commonest syllables, half the
// characters of the collection; 0xE0..0xFE and a second byte: the others;
// 0xFF, a length and UTF-8: a reading the table lacks.
constexpr unsigned char kLongestRun = 4;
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

} // namespace

const QStringList &readingSyllables()
{
    static const QStringList syllables = QString::fromUtf8(kSyllables).split(u' ', Qt::SkipEmptyParts);
    return syllables;
}

QByteArray encodeReadings(const QStringList &readings)
{
    const QHash<QString, int> &codes = syllableCodes();
    QByteArray out;
    out.reserve(readings.size() + readings.size() / 2);
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const QString &reading = readings.at(i);
        if (reading.isEmpty()) {
            int run = 1;
            while (run < kLongestRun && i + 1 < readings.size() && readings.at(i + 1).isEmpty()) {
                ++run;
                ++i;
            }
            out.append(char(run - 1));
            continue;
        }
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
            continue;
        }
        QByteArray utf8 = reading.toUtf8();
        utf8.truncate(255);
        out.append(char(kLiteral));
        out.append(char(utf8.size()));
        out.append(utf8);
    }
    return out;
}

std::optional<QStringList> decodeReadings(QByteArrayView bytes)
{
    const QStringList &syllables = readingSyllables();
    QStringList out;
    out.reserve(bytes.size());
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const auto first = static_cast<unsigned char>(bytes[pos++]);
        if (first < kOneByteFirst) {
            for (int k = 0; k <= first; ++k)
                out.append(QString());
        } else if (first < kTwoByteFirst) {
            if (first - kOneByteFirst >= syllables.size())
                return std::nullopt;
            out.append(syllables.at(first - kOneByteFirst));
        } else if (first < kLiteral) {
            if (pos >= bytes.size())
                return std::nullopt;
            const int code = kOneByteCount + (first - kTwoByteFirst) * 256 + static_cast<unsigned char>(bytes[pos++]);
            if (code >= syllables.size())
                return std::nullopt;
            out.append(syllables.at(code));
        } else {
            if (pos >= bytes.size())
                return std::nullopt;
            const int length = static_cast<unsigned char>(bytes[pos++]);
            if (length == 0 || length > bytes.size() - pos)
                return std::nullopt;
            out.append(QString::fromUtf8(bytes.sliced(pos, length)));
            pos += length;
        }
    }
    return out;
}

namespace {

bool hasReadingTable(const SqliteConnection &connection)
{
    SqliteStatement table = connection.prepare("select 1 from sqlite_master where type = 'table' and name = 'reading'");
    return table.step();
}

} // namespace

bool hasPoemReadings(const SqliteConnection &connection)
{
    if (!hasReadingTable(connection))
        return false;
    SqliteStatement any = connection.prepare("select 1 from reading limit 1");
    return any.step();
}

std::optional<PoemReadings> readPoemReadings(const SqliteConnection &connection, const QString &id)
{
    bool isNumber = false;
    const qint64 rowId = id.trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    std::optional<SqliteStatement> statement;
    try {
        statement.emplace(connection.prepare("select title, zz, nr from reading where id = ?"));
    } catch (const DatabaseError &) {
        // Looked for only when the statement fails, so that a poem's readings
        // stay one lookup: a collection written before the readings has none,
        // while any other failure is reported.
        if (hasReadingTable(connection))
            throw;
        return std::nullopt;
    }
    statement->bind(1, rowId);
    if (!statement->step())
        return std::nullopt;
    std::optional<QStringList> fields[3];
    for (int column = 0; column < 3; ++column) {
        fields[column] = decodeReadings(statement->columnView(column));
        if (!fields[column])
            throw DatabaseError(QStringLiteral("the readings of poem %1 are damaged").arg(rowId).toStdString());
    }
    return PoemReadings{std::move(*fields[0]), std::move(*fields[1]), std::move(*fields[2])};
}

} // namespace collection
