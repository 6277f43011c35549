// A poet's page, the poet's works and the anthology, on a small collection
// with the biographies and the anthology and on one written before them.

#include "base/gbk_text.h"
#include "collection/author_pages.h"
#include "collection/poem_list_query.h"
#include "fixture_database.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using collection::AuthorPage;

namespace {

// The columns are id, title, poet, text and sort name. The poets are chosen to expose inexact
// matching: a search for names containing 苏 would find poems 1, 3, 4 and 7 where only poem 4 is
// right, and '%' taken as a wildcard would find all eight.
const QStringList kPoems{
    QStringLiteral("create table shi (id integer primary key, title text, zz text, nr text, sort text)"),
    QStringLiteral("insert into shi values (1, '念奴娇·大江东去', '苏轼', '大江东去，浪淘尽。', '念奴娇')"),
    QStringLiteral("insert into shi values (2, '如梦令·昨夜雨疏风骤', '李清照', '昨夜雨疏风骤。', '如梦令')"),
    QStringLiteral("insert into shi values (3, '水调歌头·明月几时有', '苏轼', '明月几时有？', '水调歌头')"),
    // A name that the author search would find inside 苏轼 and 苏轼之.
    QStringLiteral("insert into shi values (4, '浣溪沙·一曲', '苏', '一曲。', '浣溪沙')"),
    QStringLiteral("insert into shi values (5, '清平樂·夢魂尋遍', '李從周', '夢魂尋遍。', '清平樂')"),
    // A character outside GBK, stored as GB18030's four bytes.
    QStringLiteral("insert into shi values (6, '鹧鸪天·𧣴', '𧣴翁', '𧣴□□。', '鹧鸪天')"),
    QStringLiteral("insert into shi values (7, '卜算子·缺月', '苏轼之', '缺月挂疏桐。', '卜算子')"),
    QStringLiteral("insert into shi values (8, '点绛唇·百分', '%', '百分。', '点绛唇')"),
};

// Builds on kPoems, so both databases hold the same poems and a poem count must agree between
// them. Only the author and anthology tables differ.
QStringList withNewTables()
{
    QStringList statements = kPoems;
    statements
        << QStringLiteral("create table author (zz text primary key, biography text)")
        << QStringLiteral("insert into author values ('苏轼', '(1037-1101) 字子瞻。\n主要作品有：念奴娇（大江东去）')")
        // Blank lines and a line end written as "\r\n" are no paragraphs.
        << QStringLiteral("insert into author values ('李從周', '\n字子我。\r\n\n 有《词》一卷。 \n')")
        << QStringLiteral("insert into author values ('𧣴翁', '字某某。')")
        << QStringLiteral("insert into author values ('柳永', '字耆卿。')")
        << QStringLiteral("create table anthology (position integer primary key, id integer not null, tags text)")
        << QStringLiteral("insert into anthology values (1, 3, '')")
        << QStringLiteral("insert into anthology values (2, 1, '长江')")
        // A position whose poem the collection lacks shows nothing.
        << QStringLiteral("insert into anthology values (3, 99, '')")
        << QStringLiteral("insert into anthology values (4, 5, '')");
    return statements;
}

// Keeps the order of the rows, so comparing the result checks sorting as well as content. Cells
// hold stored GBK bytes, hence the decoding; column 0 is the id.
QStringList idsOf(const collection::ListRows &rows)
{
    QStringList result;
    for (int row = 0; row < rows.rowCount(); ++row)
        result.append(gbk::decode(rows.cell(row, 0)));
    return result;
}

} // namespace

// initTestCase() writes two databases and opens them once; m_current has the biographies and the
// anthology, m_older only the poems. The tests share these connections and only read through them.
// A test that needs tables of another shape writes its own file into m_dir.
class AuthorPagesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readAuthorPage_data();
    void readAuthorPage();
    void authorWorks_data();
    void authorWorks();
    void anthologyInItsOrder();
    void emptyAnthology();
    void authorTableOfAnotherShapeFails();

private:
    // Declared before the connections so that it is destroyed after them: the files are closed by
    // the time their folder is removed.
    QTemporaryDir m_dir;
    // Held by pointer because a connection opens its file on construction, and the files exist
    // only once initTestCase() has written them.
    std::unique_ptr<collection::SqliteConnection> m_current;
    std::unique_ptr<collection::SqliteConnection> m_older;
};

void AuthorPagesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString current = m_dir.filePath(QStringLiteral("current.idb"));
    const QString older = m_dir.filePath(QStringLiteral("older.idb"));
    fixture::writeRawDatabase(current, withNewTables(), fixture::kKey);
    fixture::writeRawDatabase(older, kPoems, fixture::kKey);
    m_current = std::make_unique<collection::SqliteConnection>(current, fixture::kKey);
    m_older = std::make_unique<collection::SqliteConnection>(older, fixture::kKey);
}

void AuthorPagesTest::readAuthorPage_data()
{
    // The page on the collection with table author; on the older one the
    // same count and no paragraphs.
    QTest::addColumn<QString>("author");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<int>("poemCount");

    // The biography has one line break, which makes two paragraphs, and poems 1 and 3 make the
    // count of 2. Poem 7 belongs to 苏轼之 and must not be counted.
    QTest::newRow("biography and poems") << "苏轼"
                                         << QStringList{"(1037-1101) 字子瞻。", "主要作品有：念奴娇（大江东去）"} << 2;
    QTest::newRow("exact name, not the names containing it") << "苏" << QStringList{} << 1;
    // Cut at its line feeds, the stored text gives five pieces: three are empty, one ends in a
    // carriage return and one has spaces around it. Trimmed, and without the empty ones, two
    // paragraphs remain.
    QTest::newRow("traditional name, blank lines dropped")
        << "李從周" << QStringList{"字子我。", "有《词》一卷。"} << 1;
    // 從 and 从 are not treated as the same character, so neither the biography nor poem 5 is found.
    QTest::newRow("simplified name is another name") << "李从周" << QStringList{} << 0;
    QTest::newRow("character outside GBK") << "𧣴翁" << QStringList{"字某某。"} << 1;
    QTest::newRow("poems, no biography") << "李清照" << QStringList{} << 1;
    // A poet known only from the biographies still gets a page, with a count of 0.
    QTest::newRow("biography, no poems") << "柳永" << QStringList{"字耆卿。"} << 0;
    QTest::newRow("unknown poet") << "无名氏" << QStringList{} << 0;
    QTest::newRow("LIKE's wildcard is a character") << "%" << QStringList{} << 1;
    // The quote must be handled as part of the name: the page comes back empty and no SQL error is
    // thrown.
    QTest::newRow("quote") << "苏'轼" << QStringList{} << 0;
}

void AuthorPagesTest::readAuthorPage()
{
    QFETCH(QString, author);
    QFETCH(QStringList, paragraphs);
    QFETCH(int, poemCount);

    // Compares the whole page at once, including the name, which must come back as it was asked
    // for.
    QCOMPARE(collection::readAuthorPage(*m_current, author), (AuthorPage{author, paragraphs, poemCount}));
    // Without table author the page has no paragraphs, and reading it must not throw.
    QCOMPARE(collection::readAuthorPage(*m_older, author), (AuthorPage{author, {}, poemCount}));
}

void AuthorPagesTest::authorWorks_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<QStringList>("ids");

    // Poem 2, by another poet, lies between these two, and poem 7, by 苏轼之, is left out.
    QTest::newRow("in id order") << "苏轼" << QStringList{"1", "3"};
    QTest::newRow("exact name") << "苏" << QStringList{"4"};
    QTest::newRow("character outside GBK") << "𧣴翁" << QStringList{"6"};
    QTest::newRow("wildcard") << "%" << QStringList{"8"};
    QTest::newRow("none") << "柳永" << QStringList{};
}

void AuthorPagesTest::authorWorks()
{
    QFETCH(QString, author);
    QFETCH(QStringList, ids);

    // The same columns, headings included, as every other list.
    const collection::ListRows all = collection::ListRows::read(*m_older, collection::initialListStatement());
    // The list of works needs only the poem table, so it must give the same rows on both
    // databases.
    for (const collection::SqliteConnection *connection : {m_current.get(), m_older.get()}) {
        const collection::ListRows rows
            = collection::ListRows::read(*connection, collection::authorWorksStatement(author));
        QCOMPARE(rows.headings(), all.headings());
        QCOMPARE(idsOf(rows), ids);
        // Column 2 is the poet. For a poet without poems the loop has nothing to check, and the
        // comparison of ids alone decides.
        for (int row = 0; row < rows.rowCount(); ++row)
            QCOMPARE(gbk::decode(rows.cell(row, 2)), author);
    }
}

void AuthorPagesTest::anthologyInItsOrder()
{
    QVERIFY(collection::hasAnthology(*m_current));
    QVERIFY(!collection::hasAnthology(*m_older));

    collection::PoemListQuery query;
    // Read through the list model here, so the headings and titles checked are those a view would
    // be given.
    query.open(*m_current, collection::anthologyStatement());
    QCOMPARE(query.columnCount(), 3);
    QCOMPARE(query.headerData(1, Qt::Horizontal).toString(), QStringLiteral("作品"));
    QCOMPARE(query.headerData(2, Qt::Horizontal).toString(), QStringLiteral("作者"));
    QStringList shown;
    // Joins id and title, as in "3 水调歌头·明月几时有", so one comparison covers order, ids and titles.
    for (int row = 0; row < query.rowCount(); ++row)
        shown << query.idAt(row) + u' ' + query.data(query.index(row, 1)).toString();
    // Positions 1, 2 and 4 lead to poems 3, 1 and 5: the order is that of position, not of id, and
    // position 3 drops out because there is no poem 99.
    QCOMPARE(shown, (QStringList{"3 水调歌头·明月几时有", "1 念奴娇·大江东去", "5 清平樂·夢魂尋遍"}));

    // Without the table the statement fails as any statement on a missing
    // table does; hasAnthology() is what tells beforehand.
    QVERIFY_THROWS_EXCEPTION(collection::DatabaseError,
                             collection::ListRows::read(*m_older, collection::anthologyStatement()));
}

void AuthorPagesTest::emptyAnthology()
{
    const QString file = m_dir.filePath(QStringLiteral("empty.idb"));
    QStringList statements = kPoems;
    statements << QStringLiteral(
        "create table anthology (position integer primary key, id integer not null, tags text)");
    fixture::writeRawDatabase(file, statements, fixture::kKey);
    const collection::SqliteConnection connection(file, fixture::kKey);
    // The table exists but has no rows, and that counts as having no anthology.
    QVERIFY(!collection::hasAnthology(connection));
}

void AuthorPagesTest::authorTableOfAnotherShapeFails()
{
    // Only a missing table means "no biographies"; a table that cannot be
    // read is an error, as any other unreadable table is.
    const QString file = m_dir.filePath(QStringLiteral("other.idb"));
    QStringList statements = kPoems;
    // The table has the expected name but lacks the columns zz and biography, so a statement that
    // reads them fails even though the table is there.
    statements << QStringLiteral("create table author (name text, text text)");
    fixture::writeRawDatabase(file, statements, fixture::kKey);
    const collection::SqliteConnection connection(file, fixture::kKey);
    QVERIFY_THROWS_EXCEPTION(collection::DatabaseError, collection::readAuthorPage(connection, QStringLiteral("苏轼")));
}

QTEST_GUILESS_MAIN(AuthorPagesTest)
#include "tst_author_pages.moc"
