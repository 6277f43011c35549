// The collection opened on its own thread hands its result (or its failure)
// over first, and only then goes on with the work given for afterwards.

#include "collection/collection_opening.h"
#include "fixture_database.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>

using namespace std::chrono_literals;

class CollectionOpeningTest : public QObject
{
    Q_OBJECT

private slots:
    void handsTheResultOverBeforeGoingOn_data();
    void handsTheResultOverBeforeGoingOn();
};

void CollectionOpeningTest::handsTheResultOverBeforeGoingOn_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::newRow("collection") << true;
    QTest::newRow("missing file") << false;
}

void CollectionOpeningTest::handsTheResultOverBeforeGoingOn()
{
    QFETCH(bool, withFile);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("songci.idb"));
    if (withFile) {
        fixture::writeDatabase(file, {{QStringLiteral("如梦令"), QStringLiteral("李清照"),
                                       QStringLiteral("昨夜雨疏风骤。"), QStringLiteral("如梦令")}});
    }

    // The work afterwards waits until the test has taken the result: were it
    // run before the result is handed over, the result would never come.
    std::promise<void> resultTaken;
    std::shared_future<void> taken = resultTaken.get_future().share();
    std::atomic<bool> wentOn{false};
    collection::BackgroundOpening opening = collection::openCollectionInBackground(file, [taken, &wentOn] {
        taken.wait();
        wentOn = true;
    });
    // Let the thread go on however the test ends, or it would wait forever.
    bool released = false;
    const auto release = qScopeGuard([&] {
        if (!released)
            resultTaken.set_value();
    });

    QCOMPARE(opening.result.wait_for(30s), std::future_status::ready);
    QVERIFY(!wentOn);
    if (withFile) {
        const collection::OpenedCollection opened = opening.result.get();
        QVERIFY(opened.connection);
        QCOMPARE(opened.listRows.rowCount(), 1);
    } else {
        QVERIFY_THROWS_EXCEPTION(collection::DatabaseError, opening.result.get());
    }
    resultTaken.set_value();
    released = true;
    opening.thread.wait();
    QVERIFY(wentOn);
}

QTEST_GUILESS_MAIN(CollectionOpeningTest)
#include "tst_collection_opening.moc"
