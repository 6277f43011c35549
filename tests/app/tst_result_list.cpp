// The result list sorts by a heading click: titles in pinyin order, a second
// click reverses, and clearSorting() brings back the statement's order with no
// heading marked. The list opens unsorted.

#include "app/result_list.h"
#include "collection/poem_list_query.h"
#include "fixture_database.h"

#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class ResultListTest : public QObject
{
    Q_OBJECT
private slots:
    void headingClicksSortAndReverse();
};

namespace {

void clickHeading(QHeaderView &header, int section)
{
    const QPoint centre(header.sectionViewportPosition(section) + header.sectionSize(section) / 2, header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, centre);
}

QStringList titles(const QAbstractItemModel &model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.index(row, 1).data().toString();
    return shown;
}

} // namespace

void ResultListTest::headingClicksSortAndReverse()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"songci.idb"_s);
    fixture::writeDatabase(file, {{u"浣溪沙"_s, u"晏殊"_s, {}, {}},
                                  {u"八声甘州"_s, u"柳永"_s, {}, {}},
                                  {u"采桑子"_s, u"欧阳修"_s, {}, {}}});
    const collection::SqliteConnection connection(file, fixture::kKey);
    collection::PoemListQuery query;
    ResultList list;
    list.setModel(&query);
    query.open(connection, collection::allPoemsStatement());
    list.resize(400, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    const QStringList designed{u"浣溪沙"_s, u"八声甘州"_s, u"采桑子"_s};
    QCOMPARE(titles(query), designed);
    QCOMPARE(list.horizontalHeader()->sortIndicatorSection(), -1);

    clickHeading(*list.horizontalHeader(), 1);
    QCOMPARE(titles(query), (QStringList{u"八声甘州"_s, u"采桑子"_s, u"浣溪沙"_s}));
    QCOMPARE(list.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeading(*list.horizontalHeader(), 1);
    QCOMPARE(titles(query), (QStringList{u"浣溪沙"_s, u"采桑子"_s, u"八声甘州"_s}));

    list.clearSorting();
    QCOMPARE(titles(query), designed);
    QCOMPARE(list.horizontalHeader()->sortIndicatorSection(), -1);
    // A new list after that comes in its statement's order too.
    query.open(connection, collection::allPoemsStatement());
    QCOMPARE(titles(query), designed);
}

QTEST_MAIN(ResultListTest)
#include "tst_result_list.moc"
