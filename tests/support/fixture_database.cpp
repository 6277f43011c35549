/*
 * Builds test databases by opening a file, applying the key and running SQL encoded as GBK. Two of
 * the writers remove the old file first, while runStatements works on the file as it stands. Each
 * holds its connection in a Db, which closes it on return or on a throw, and SQL failures surface
 * as std::runtime_error. The last two functions only compose SQL text, for use in such statements.
 */
#include "fixture_database.h"

#include "base/gbk_text.h"
#include "collection/reading_codes.h"
#include "collection/sqlite_connection.h"

#include <QFile>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace fixture {

namespace {

struct Closer
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

Db open(const QString &path, const QByteArray &key)
{
    sqlite3 *raw = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it has to be closed; closing
        // null does nothing.
        sqlite3_close(raw);
        throw std::runtime_error("cannot create fixture database");
    }
    Db db(raw);
    // The key must come before any statement touches the file. An empty key skips this step.
    if (!key.isEmpty() && collection::applyKey(raw, key) != SQLITE_OK)
        throw std::runtime_error("cannot key fixture database");
    return db;
}

Db openNew(const QString &path, const QByteArray &key)
{
    QFile::remove(path);
    return open(path, key);
}

void exec(sqlite3 *db, const QByteArray &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied first, because the text belongs to SQLite and is freed on the next line.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("fixture SQL failed: " + message);
    }
}

} // namespace

void writeDatabase(const QString &path, const std::vector<Poem> &poems, const QByteArray &key)
{
    Db db = openNew(path, key);
    exec(db.get(), "create table shi (id integer primary key, title text, zz text, nr text, sort text)");
    // One transaction holds all the rows; otherwise each insert would be committed separately.
    exec(db.get(), "begin");
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), "insert into shi (title, zz, nr, sort) values (?,?,?,?)", -1, &raw, nullptr)
        != SQLITE_OK)
        throw std::runtime_error("cannot prepare fixture insert");
    // Declared after db, so it is finalized first; sqlite3_close refuses a connection that still
    // has statements.
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> insert(raw, &sqlite3_finalize);
    for (const Poem &poem : poems) {
        const QByteArray fields[]
            = {gbk::encode(poem.title), gbk::encode(poem.author), gbk::encode(poem.body), gbk::encode(poem.tune)};
        // Parameters count from 1 and fields from 0. The length is in bytes, and SQLite stores the
        // GBK bytes without converting them.
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_text(insert.get(), i + 1, fields[i].constData(), int(fields[i].size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            throw std::runtime_error("fixture insert failed");
        // A stepped statement must be reset before new values can be bound for the next poem.
        sqlite3_reset(insert.get());
    }
    exec(db.get(), "commit");
}

void writeRawDatabase(const QString &path, const QStringList &statements, const QByteArray &key)
{
    Db db = openNew(path, key);
    for (const QString &statement : statements)
        exec(db.get(), gbk::encode(statement));
}

void runStatements(const QString &path, const QStringList &statements, const QByteArray &key)
{
    Db db = open(path, key);
    for (const QString &statement : statements)
        exec(db.get(), gbk::encode(statement));
}

QString blobLiteral(const QByteArray &bytes)
{
    // The bytes 0x41 0x42 become X'4142'. This is plain ASCII, so encoding the statement as GBK
    // leaves it unchanged.
    return QStringLiteral("X'%1'").arg(QString::fromLatin1(bytes.toHex()));
}

// The hash has no fixed order, so both lists are filled in one pass: the nth reading belongs to
// the nth character, counted in code points.
QStringList defaultReadingStatements(const QHash<char32_t, QString> &defaults)
{
    QString characters;
    QStringList readings;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        const char32_t c = it.key();
        characters += QString::fromUcs4(&c, 1);
        readings.append(it.value());
    }
    return {QStringLiteral("create table reading_default (characters blob, readings blob)"),
            QStringLiteral("insert into reading_default values (%1, %2)")
                .arg(blobLiteral(characters.toUtf8()), blobLiteral(collection::encodeReadings(readings)))};
}

} // namespace fixture
