// The collection opened on its own thread hands over its result, or its
// failure, through the future; the caller's thread does none of the work.

#include "collection/collection_opening.h"
#include "fixture_database.h"

#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>

using namespace std::chrono_literals;

class CollectionOpeningTest : public QObject
{
    Q_OBJECT

private slots:
    void handsTheResultOver_data();
    void handsTheResultOver();
};

void CollectionOpeningTest::handsTheResultOver_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::newRow("collection") << true;
    QTest::newRow("missing file") << false;
}

void CollectionOpeningTest::handsTheResultOver()
{
    QFETCH(bool, withFile);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("songci.idb"));
    if (withFile) {
        fixture::writeDatabase(file, {{QStringLiteral("如梦令"), QStringLiteral("李清照"),
                                       QStringLiteral("昨夜雨疏风骤。"), QStringLiteral("如梦令")}});
    }

    std::future<collection::OpenedCollection> opening = collection::openCollectionInBackground(file);
    // Started at once: it finishes without anyone asking for the result.
    QCOMPARE(opening.wait_for(30s), std::future_status::ready);
    if (withFile) {
        const collection::OpenedCollection opened = opening.get();
        QVERIFY(opened.connection);
        QCOMPARE(opened.listRows.rowCount(), 1);
    } else {
        QVERIFY_THROWS_EXCEPTION(collection::DatabaseError, opening.get());
    }
}

QTEST_GUILESS_MAIN(CollectionOpeningTest)
#include "tst_collection_opening.moc"
