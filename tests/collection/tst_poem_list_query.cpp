// The list's rows, read into one buffer: every cell comes back with its own
// bytes, whatever its neighbours hold.

#include "base/gbk_text.h"
#include "collection/poem_list_query.h"
#include "fixture_database.h"

#include <QTemporaryDir>
#include <QTest>

class PoemListQueryTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cellsKeepTheirBytes_data();
    void cellsKeepTheirBytes();
    void modelShowsTheRows();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<collection::SqliteConnection> m_connection;
};

void PoemListQueryTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString file = m_dir.filePath(QStringLiteral("songci.idb"));
    fixture::writeRawDatabase(file,
                              {QStringLiteral("create table t (a, b, c)"),
                               QStringLiteral("insert into t values ('如梦令', '', NULL)"),
                               QStringLiteral("insert into t values (NULL, 42, '李清照')"),
                               QStringLiteral("insert into t values ('', '', '')"),
                               QStringLiteral("insert into t values ('x', 'yz', 1.5)")},
                              fixture::kKey);
    m_connection = std::make_unique<collection::SqliteConnection>(file, fixture::kKey);
}

void PoemListQueryTest::cellsKeepTheirBytes_data()
{
    // sql, then the expected cells row by row, each row's cells joined by '|'.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("text, empty, NULL, numbers")
        << "select a, b, c from t" << QStringList{"如梦令||", "|42|李清照", "||", "x|yz|1.5"};
    QTest::newRow("one column") << "select c from t" << QStringList{"", "李清照", "", "1.5"};
    QTest::newRow("only empty cells") << "select b from t where a = ''" << QStringList{""};
    QTest::newRow("no rows") << "select a, b from t where 0" << QStringList{};
}

void PoemListQueryTest::cellsKeepTheirBytes()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, rows);

    const collection::ListRows read = collection::ListRows::read(*m_connection, {gbk::encode(sql), {}});
    QCOMPARE(read.rowCount(), int(rows.size()));
    for (int row = 0; row < read.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < read.columnCount(); ++column)
            cells.append(gbk::decode(read.cell(row, column)));
        QCOMPARE(cells.join(u'|'), rows[row]);
    }
}

void PoemListQueryTest::modelShowsTheRows()
{
    collection::PoemListQuery query;
    query.open(*m_connection, {gbk::encode(QStringLiteral("select a as 作品, c from t")), {}});
    QVERIFY(query.isOpen());
    QCOMPARE(query.rowCount(), 4);
    QCOMPARE(query.columnCount(), 2);
    QCOMPARE(query.headerData(0, Qt::Horizontal).toString(), QStringLiteral("作品"));
    QCOMPARE(query.idAt(0), QStringLiteral("如梦令"));
    QCOMPARE(query.data(query.index(1, 1)).toString(), QStringLiteral("李清照"));
    QCOMPARE(query.data(query.index(3, 1), Qt::ToolTipRole).toString(), QStringLiteral("1.5"));
    // Outside the result and for other roles: nothing.
    QCOMPARE(query.idAt(4), QString());
    QCOMPARE(query.idAt(-1), QString());
    QVERIFY(!query.data(query.index(1, 1), Qt::EditRole).isValid());
    QVERIFY(!query.index(4, 0).isValid());

    // A failing statement leaves the list closed, then a good one shows again.
    QVERIFY_THROWS_EXCEPTION(collection::DatabaseError,
                             query.open(*m_connection, {QByteArray("select nope from t"), {}}));
    QVERIFY(!query.isOpen());
    QCOMPARE(query.rowCount(), 0);
    QCOMPARE(query.columnCount(), 0);
    // Rows read elsewhere (on the start-up thread) are shown as they are.
    const collection::PoemStatement second{QByteArray("select b from t"), {}};
    query.open(second, collection::ListRows::read(*m_connection, second));
    QVERIFY(query.isOpen());
    QCOMPARE(query.statement(), second);
    QCOMPARE(query.rowCount(), 4);
    QCOMPARE(query.data(query.index(1, 0)).toString(), QStringLiteral("42"));
}

QTEST_GUILESS_MAIN(PoemListQueryTest)
#include "tst_poem_list_query.moc"
