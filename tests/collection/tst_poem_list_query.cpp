// The list's rows, read into one buffer: every cell comes back with its own
// bytes, whatever its neighbours hold. Shown in traditional characters, every
// row shows its own titles and author converted, whichever block of rows it is
// converted in, and typing the start of a title finds it in either script.

#include "base/gbk_text.h"
#include "collection/poem_list_query.h"
#include "collection/traditional_text.h"
#include "fixture_database.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// More rows than one block the list converts at a time, each title its own.
constexpr int kPoems = 600;
const QStringList kTitles{u"水调歌头·明月几时有"_s, u"念奴娇·赤壁怀古"_s, u"声声慢·寻寻觅觅"_s, u"白发"_s, u"梦後"_s};
const QStringList kAuthors{u"苏轼"_s, u"辛弃疾"_s, u"李清照"_s, u"姜夔"_s};

} // namespace

class PoemListQueryTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cellsKeepTheirBytes_data();
    void cellsKeepTheirBytes();
    void modelShowsTheRows();
    void traditionalRows();
    void typingFindsRowsInEitherScript_data();
    void typingFindsRowsInEitherScript();
    void headingSorts_data();
    void headingSorts();
    void sortingFollowsTheSelectionAndLaterLists();

private:
    std::unique_ptr<collection::SqliteConnection> m_sortable;
    QTemporaryDir m_dir;
    std::unique_ptr<collection::SqliteConnection> m_connection;
    std::unique_ptr<collection::SqliteConnection> m_poems;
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

    std::vector<fixture::Poem> poems;
    for (int i = 0; i < kPoems; ++i)
        poems.push_back({kTitles[i % kTitles.size()] + QString::number(i), kAuthors[i % kAuthors.size()], {}, {}});
    const QString poemFile = m_dir.filePath(QStringLiteral("poems.idb"));
    fixture::writeDatabase(poemFile, poems);
    m_poems = std::make_unique<collection::SqliteConnection>(poemFile, fixture::kKey);

    // Eleven poems, so that ids sort as numbers (2 before 10), titles and
    // authors out of pinyin order, one author twice.
    const QStringList titles{u"采桑子"_s, u"浣溪沙"_s,   u"阿那曲"_s, u"八声甘州"_s, u"蝶恋花"_s, u"念奴娇"_s,
                             u"卜算子"_s, u"水调歌头"_s, u"江城子"_s, u"满江红"_s,   u"雨霖铃"_s};
    const QStringList authors{u"张先"_s, u"晏殊"_s,   u"李白"_s, u"柳永"_s, u"欧阳修"_s, u"苏轼"_s,
                              u"陆游"_s, u"辛弃疾"_s, u"姜夔"_s, u"岳飞"_s, u"柳永"_s};
    std::vector<fixture::Poem> sortable;
    for (qsizetype i = 0; i < titles.size(); ++i)
        sortable.push_back({titles[i], authors[i], {}, {}});
    const QString sortableFile = m_dir.filePath(QStringLiteral("sortable.idb"));
    fixture::writeDatabase(sortableFile, sortable);
    m_sortable = std::make_unique<collection::SqliteConnection>(sortableFile, fixture::kKey);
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

namespace {

// Every row shows its stored title and author converted to traditional
// characters (or as stored), and its id as stored. Read from the last row up,
// so the last, short block is converted first.
void compareShownRows(const collection::PoemListQuery &query, bool traditional)
{
    for (int row = query.rowCount() - 1; row >= 0; --row) {
        QCOMPARE(query.data(query.index(row, 0)).toString(), query.idAt(row));
        for (int column : {1, 2}) {
            const QModelIndex cell = query.index(row, column);
            const QString stored = query.data(cell, collection::PoemListQuery::StoredTextRole).toString();
            const QString shown = traditional ? collection::toTraditional(stored) : stored;
            QCOMPARE(query.data(cell).toString(), shown);
            QCOMPARE(query.data(cell, Qt::ToolTipRole).toString(), shown);
        }
    }
}

} // namespace

void PoemListQueryTest::traditionalRows()
{
    collection::PoemListQuery query;
    QSignalSpy changed(&query, &QAbstractItemModel::dataChanged);
    QSignalSpy headings(&query, &QAbstractItemModel::headerDataChanged);

    // Chosen before any list: the first list opens in traditional characters.
    query.setTraditional(true);
    QVERIFY(query.traditional());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(headings.size(), 0);
    query.open(*m_poems, collection::initialListStatement());
    QCOMPARE(query.rowCount(), kPoems);
    QCOMPARE(query.data(query.index(0, 1)).toString(), u"水調歌頭·明月幾時有0"_s);
    QCOMPARE(query.data(query.index(0, 2)).toString(), u"蘇軾"_s);
    QCOMPARE(query.data(query.index(3, 1)).toString(), u"白髮3"_s);
    QCOMPARE(query.data(query.index(599, 1)).toString(), u"夢後599"_s);
    QCOMPARE(query.data(query.index(599, 1), collection::PoemListQuery::StoredTextRole).toString(), u"梦後599"_s);
    QCOMPARE(query.idAt(599), u"600"_s);
    QCOMPARE(query.headerData(1, Qt::Horizontal).toString(), collection::toTraditional(u"作品"_s));
    compareShownRows(query, true);

    // Back to simplified and again to traditional: every shown cell and the
    // headings are announced changed, once each time.
    query.setTraditional(false);
    compareShownRows(query, false);
    query.setTraditional(true);
    compareShownRows(query, true);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(headings.size(), 2);
    for (const QList<QVariant> &signal : std::as_const(changed)) {
        QCOMPARE(signal.at(0).toModelIndex(), query.index(0, 1));
        QCOMPARE(signal.at(1).toModelIndex(), query.index(kPoems - 1, 2));
        const auto roles = signal.at(2).value<QList<int>>();
        QVERIFY(roles.contains(Qt::DisplayRole) && roles.contains(Qt::ToolTipRole));
    }
    QCOMPARE(headings.at(0).at(0).value<Qt::Orientation>(), Qt::Horizontal);
    QCOMPARE(headings.at(0).at(1).toInt(), 0);
    QCOMPARE(headings.at(0).at(2).toInt(), 2);
    // Asking for what is shown already changes nothing.
    query.setTraditional(true);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(headings.size(), 2);

    // A new list, shorter, shows in the script chosen, none of the old
    // list's rows among its own.
    query.open(*m_poems, collection::searchStatement(collection::SearchField::Author, u"李清照"_s));
    QCOMPARE(query.rowCount(), kPoems / kAuthors.size());
    QCOMPARE(query.data(query.index(0, 1)).toString(), u"聲聲慢·尋尋覓覓2"_s);
    compareShownRows(query, true);
    query.close();
    QCOMPARE(query.rowCount(), 0);
    QVERIFY(query.traditional());
}

void PoemListQueryTest::typingFindsRowsInEitherScript_data()
{
    QTest::addColumn<bool>("traditional");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("hits");
    QTest::addColumn<QList<int>>("rows");

    const QList<int> suShi = [] {
        QList<int> rows;
        for (int row = 0; row < kPoems; row += kAuthors.size())
            rows << row;
        return rows;
    }();
    QTest::newRow("simplified shown, simplified typed") << false << 1 << u"声声"_s << 1 << QList<int>{2};
    QTest::newRow("simplified shown, traditional typed") << false << 1 << u"聲聲"_s << 1 << QList<int>{};
    QTest::newRow("traditional shown, simplified typed") << true << 1 << u"声声"_s << 1 << QList<int>{2};
    QTest::newRow("traditional shown, traditional typed") << true << 1 << u"聲聲"_s << 1 << QList<int>{2};
    QTest::newRow("traditional shown, typed as stored") << true << 1 << u"梦後"_s << 1 << QList<int>{4};
    QTest::newRow("traditional shown, typed as shown") << true << 1 << u"夢後"_s << 1 << QList<int>{4};
    QTest::newRow("traditional shown, not there") << true << 1 << u"春"_s << 1 << QList<int>{};
    QTest::newRow("every author's row once, typed simplified") << true << 2 << u"苏轼"_s << -1 << suShi;
    QTest::newRow("every author's row once, typed traditional") << true << 2 << u"蘇軾"_s << -1 << suShi;
}

void PoemListQueryTest::typingFindsRowsInEitherScript()
{
    QFETCH(bool, traditional);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(int, hits);
    QFETCH(QList<int>, rows);

    collection::PoemListQuery query;
    query.setTraditional(traditional);
    query.open(*m_poems, collection::initialListStatement());
    // As the view's type-ahead asks, from the first row.
    const QModelIndexList found
        = query.match(query.index(0, column), Qt::DisplayRole, typed, hits, Qt::MatchStartsWith | Qt::MatchWrap);
    QList<int> foundRows;
    for (const QModelIndex &index : found) {
        QCOMPARE(index.column(), column);
        foundRows << index.row();
    }
    std::sort(foundRows.begin(), foundRows.end());
    QCOMPARE(foundRows, rows);
}

namespace {

QStringList column(const collection::PoemListQuery &query, int column)
{
    QStringList cells;
    for (int row = 0; row < query.rowCount(); ++row)
        cells << query.data(query.index(row, column)).toString();
    return cells;
}

} // namespace

void PoemListQueryTest::headingSorts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("expected"); // the sorted column
    const QStringList ids{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s, u"11"_s};
    QStringList backwards = ids;
    std::reverse(backwards.begin(), backwards.end());
    QTest::newRow("ids as numbers") << 0 << Qt::AscendingOrder << ids;
    QTest::newRow("ids reversed") << 0 << Qt::DescendingOrder << backwards;
    const QStringList titles{u"阿那曲"_s, u"八声甘州"_s, u"卜算子"_s, u"采桑子"_s,   u"蝶恋花"_s, u"浣溪沙"_s,
                             u"江城子"_s, u"满江红"_s,   u"念奴娇"_s, u"水调歌头"_s, u"雨霖铃"_s};
    QTest::newRow("titles in pinyin order") << 1 << Qt::AscendingOrder << titles;
    QStringList titlesBack = titles;
    std::reverse(titlesBack.begin(), titlesBack.end());
    QTest::newRow("titles reversed") << 1 << Qt::DescendingOrder << titlesBack;
    QTest::newRow("authors in pinyin order")
        << 2 << Qt::AscendingOrder << QStringList{u"姜夔"_s, u"李白"_s,   u"柳永"_s, u"柳永"_s, u"陆游"_s, u"欧阳修"_s,
                                                  u"苏轼"_s, u"辛弃疾"_s, u"晏殊"_s, u"岳飞"_s, u"张先"_s};
}

void PoemListQueryTest::headingSorts()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, expected);
    collection::PoemListQuery query;
    query.open(*m_sortable, collection::allPoemsStatement());
    query.sort(column, order);
    QCOMPARE(::column(query, column), expected);
    // Rows stay whole: each id keeps its own title.
    for (int row = 0; row < query.rowCount(); ++row)
        QCOMPARE(query.idAt(row), query.data(query.index(row, 0)).toString());
    // Equal keys keep the statement's order (柳永: 4 before 11).
    if (column == 2 && order == Qt::AscendingOrder)
        QCOMPARE(query.idAt(2) + query.idAt(3), u"411"_s);
    query.clearSorting();
    QCOMPARE(query.idAt(0), u"1"_s);
    QCOMPARE(query.idAt(10), u"11"_s);
}

void PoemListQueryTest::sortingFollowsTheSelectionAndLaterLists()
{
    collection::PoemListQuery query;
    query.open(*m_sortable, collection::allPoemsStatement());
    // The current row (a persistent index, as a view keeps it) follows its poem.
    const QPersistentModelIndex current(query.index(2, 1)); // 阿那曲
    query.sort(1, Qt::AscendingOrder);
    QCOMPARE(current.row(), 0);
    QCOMPARE(current.data().toString(), u"阿那曲"_s);
    // A later list comes sorted the same way.
    query.open(*m_sortable, collection::searchStatement(collection::SearchField::Author, u"柳"_s));
    QCOMPARE(::column(query, 1), (QStringList{u"八声甘州"_s, u"雨霖铃"_s}));
    query.sort(1, Qt::DescendingOrder);
    QCOMPARE(::column(query, 1), (QStringList{u"雨霖铃"_s, u"八声甘州"_s}));
    query.clearSorting();
    query.open(*m_sortable, collection::allPoemsStatement());
    QCOMPARE(query.idAt(0), u"1"_s);
    QCOMPARE(query.sortColumn(), -1);
}

QTEST_GUILESS_MAIN(PoemListQueryTest)
#include "tst_poem_list_query.moc"
