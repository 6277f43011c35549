#include "collection/poem_readings.h"

#include "base/gbk_text.h"

namespace collection {

namespace {

bool hasRows(const SqliteConnection &connection, const char *table)
{
    SqliteStatement exists = connection.prepare("select 1 from sqlite_master where type = 'table' and name = ?");
    exists.bind(1, QByteArray(table));
    if (!exists.step())
        return false;
    SqliteStatement any = connection.prepare(QByteArray("select 1 from ") + table + " limit 1");
    return any.step();
}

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
    const std::shared_ptr<const DefaultReadingTable> table
        = connection.cached<DefaultReadingTable>("collection::readPoemReadings",
                                                 [&] { return DefaultReadingTable(readDefaults(connection)); });
    std::optional<QStringList> fields[3];
    for (int column = 0; column < 3; ++column) {
        fields[column] = applyReadingExceptions(gbk::decode(statement->columnView(column)),
                                                statement->columnView(column + 3), *table);
        if (!fields[column])
            throw DatabaseError(QStringLiteral("the readings of poem %1 are damaged").arg(rowId).toStdString());
    }
    return PoemReadings{std::move(*fields[0]), std::move(*fields[1]), std::move(*fields[2])};
}

} // namespace collection
