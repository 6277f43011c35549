#include "tools/poem_database.h"

#include "base/gbk_text.h"
#include "collection/sqlite_connection.h"
#include "prosody/tune_pattern_store.h"

#include <QFile>

#include <sqlite3.h>

#include <memory>

namespace builder {

namespace {

struct Closer
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct Finalizer
{
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using Database = std::unique_ptr<sqlite3, Closer>;
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

[[noreturn]] void fail(const QString &what, sqlite3 *db)
{
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    throw BuildError(QStringLiteral("%1: %2").arg(what, message));
}

void execute(sqlite3 *db, const char *sql, const QString &what)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(what, db);
}

void bindText(sqlite3 *db, sqlite3_stmt *stmt, int index, const QString &text)
{
    const QByteArray bytes = gbk::encode(text);
    if (sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(QStringLiteral("cannot bind a text"), db);
}

void bindBlob(sqlite3 *db, sqlite3_stmt *stmt, int index, const QByteArray &bytes)
{
    // An empty field (a poem without a title) is an empty blob, not NULL.
    if (sqlite3_bind_blob(stmt, index, bytes.isEmpty() ? "" : bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT)
        != SQLITE_OK)
        fail(QStringLiteral("cannot bind a blob"), db);
}

void bindInteger(sqlite3 *db, sqlite3_stmt *stmt, int index, qint64 value)
{
    if (sqlite3_bind_int64(stmt, index, value) != SQLITE_OK)
        fail(QStringLiteral("cannot bind a number"), db);
}

Statement prepare(sqlite3 *db, const char *sql, const QString &what)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        fail(what, db);
    return Statement(raw);
}

// Runs the statement with what bind() bound, then makes it ready for the next
// row.
void insertRow(sqlite3 *db, sqlite3_stmt *insert, const QString &what)
{
    if (sqlite3_step(insert) != SQLITE_DONE)
        fail(what, db);
    sqlite3_reset(insert);
}

} // namespace

void writePoemDatabase(const QString &fileName, QByteArrayView key, const std::vector<PoemRow> &rows,
                       const std::vector<AuthorRow> &authors, const std::vector<AnthologyRow> &anthology,
                       const std::vector<prosody::TuneShapePattern> &patterns, const ReadingTables &readings)
{
    const QString where = QStringLiteral("cannot write %1").arg(fileName);

    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const Database db(raw);
    if (rc != SQLITE_OK)
        fail(where, raw);
    // The same format whichever SQLCipher writes it: every reader opens it.
    if (collection::applyKey(raw, key) != SQLITE_OK)
        fail(where, raw);

    execute(raw, "create table shi (id integer primary key, title text, zz text, nr text, sort text)", where);
    // One transaction: a single journal for all rows instead of one per row,
    // and a file that holds either every poem or none.
    execute(raw, "begin", where);

    const Statement poem = prepare(raw, "insert into shi (id, title, zz, nr, sort) values (?, ?, ?, ?, ?)", where);
    for (const PoemRow &row : rows) {
        bindInteger(raw, poem.get(), 1, row.id);
        bindText(raw, poem.get(), 2, row.title);
        bindText(raw, poem.get(), 3, row.zz);
        bindText(raw, poem.get(), 4, row.nr);
        bindText(raw, poem.get(), 5, row.sort);
        insertRow(raw, poem.get(), QStringLiteral("%1: poem %2").arg(where).arg(row.id));
    }

    // Tables of their own, so that shi stays as every reader knows it and a
    // reader without them still reads the poems.
    execute(raw, "create table author (zz text primary key, biography text)", where);
    const Statement author = prepare(raw, "insert into author (zz, biography) values (?, ?)", where);
    for (const AuthorRow &row : authors) {
        bindText(raw, author.get(), 1, row.zz);
        bindText(raw, author.get(), 2, row.biography);
        insertRow(raw, author.get(), QStringLiteral("%1: the biography of %2").arg(where, row.zz));
    }

    execute(raw, "create table anthology (position integer primary key, id integer not null, tags text)", where);
    const Statement selection = prepare(raw, "insert into anthology (position, id, tags) values (?, ?, ?)", where);
    for (const AnthologyRow &row : anthology) {
        bindInteger(raw, selection.get(), 1, row.position);
        bindInteger(raw, selection.get(), 2, row.id);
        bindText(raw, selection.get(), 3, row.tags);
        insertRow(raw, selection.get(), QStringLiteral("%1: anthology poem %2").arg(where).arg(row.position));
    }

    execute(raw, prosody::kTunePatternTable, where);
    const Statement pattern = prepare(raw, prosody::kTunePatternInsert, where);
    for (const prosody::TuneShapePattern &row : patterns) {
        bindText(raw, pattern.get(), 1, row.tune);
        bindText(raw, pattern.get(), 2, row.shape.key());
        bindInteger(raw, pattern.get(), 3, row.shape.length());
        bindText(raw, pattern.get(), 4, row.pattern);
        bindInteger(raw, pattern.get(), 5, row.poems);
        bindInteger(raw, pattern.get(), 6, row.lengthPoems);
        bindInteger(raw, pattern.get(), 7, row.tunePoems);
        insertRow(raw, pattern.get(), QStringLiteral("%1: the pattern of %2").arg(where, row.tune));
    }

    // Keyed by the poem's id, so that a poem's readings are one lookup; the
    // codes are blobs, not text, so nothing reads them as GBK. The
    // characters' own readings are one row, read once per connection.
    if (!readings.rows.empty()) {
        execute(raw, "create table reading_default (characters blob, readings blob)", where);
        const Statement defaults
            = prepare(raw, "insert into reading_default (characters, readings) values (?, ?)", where);
        bindBlob(raw, defaults.get(), 1, readings.characters.toUtf8());
        bindBlob(raw, defaults.get(), 2, readings.readings);
        insertRow(raw, defaults.get(), QStringLiteral("%1: the characters' readings").arg(where));

        execute(raw, "create table reading (id integer primary key, title blob, zz blob, nr blob)", where);
        const Statement reading = prepare(raw, "insert into reading (id, title, zz, nr) values (?, ?, ?, ?)", where);
        for (const ReadingRow &row : readings.rows) {
            bindInteger(raw, reading.get(), 1, row.id);
            bindBlob(raw, reading.get(), 2, row.title);
            bindBlob(raw, reading.get(), 3, row.zz);
            bindBlob(raw, reading.get(), 4, row.nr);
            insertRow(raw, reading.get(), QStringLiteral("%1: the readings of poem %2").arg(where).arg(row.id));
        }
    }

    // The list the reader opens with reads id, title and author of every
    // poem. With them in an index of their own, SQLite scans that index
    // instead of the table: a seventh of the pages to read and decrypt, since
    // the table's pages hold the long poem bodies. Ordered by id, the index
    // returns the rows in the table's own order. The table stays as it was,
    // so a reader needs nothing of the index.
    execute(raw, "create index shi_list on shi (id, title, zz)", where);
    // A poet's page counts the poet's poems and lists them: with the authors
    // indexed that reads the poet's entries alone instead of every poem, and
    // in id order, as the index keeps equal names by rowid.
    execute(raw, "create index shi_author on shi (zz)", where);

    execute(raw, "commit", where);
}

} // namespace builder
