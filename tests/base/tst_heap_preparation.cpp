// The heap is grown by the asked size in one step, its pages are resident
// when the future ends, the size stays while start-up lasts and is given back
// after it.

#include "base/heap_preparation.h"

#include <QTest>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <future>
#include <vector>

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// How many of the pages in [end - bytes, end) of the heap are resident.
std::size_t residentPagesAtHeapEnd(std::size_t bytes)
{
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0)) / page * page;
    const std::uintptr_t start = end - bytes / page * page;
    std::vector<unsigned char> resident((end - start) / page);
    if (mincore(reinterpret_cast<void *>(start), end - start, resident.data()) != 0)
        return 0;
    std::size_t count = 0;
    for (const unsigned char flags : resident)
        count += flags & 1;
    return count;
}

// Frees `bytes` at the end of the heap, as blocks from the heap itself,
// and answers what malloc keeps of it.
std::size_t keptAfterFreeing(std::size_t bytes)
{
    // Taken first: grown among the blocks, the list would keep them from
    // joining the free end again.
    std::vector<void *> blocks;
    blocks.reserve(bytes / (64 * 1024) + 1);
    for (std::size_t taken = 0; taken < bytes; taken += 64 * 1024)
        blocks.push_back(malloc(64 * 1024));
    for (void *block : blocks)
        free(block);
    return mallinfo2().keepcost;
}

struct HeapEnd
{
    std::uintptr_t end;
    std::size_t freeBytes;
};

} // namespace

class HeapPreparationTest : public QObject
{
    Q_OBJECT

private slots:
    // First: it needs a heap nothing has been freed into yet, as at start-up.
    void growsKeepsAndGivesBack();
    void readsThePreparedPagesOnlyWhileStartUpLasts();
    void leavesTheUsersPaddingAlone_data();
    void leavesTheUsersPaddingAlone();
};

void HeapPreparationTest::leavesTheUsersPaddingAlone_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("old variable") << QByteArray("MALLOC_TOP_PAD_") << QByteArray("1048576");
    QTest::newRow("tunable") << QByteArray("GLIBC_TUNABLES")
                             << QByteArray("glibc.malloc.arena_max=2:glibc.malloc.top_pad=1048576");
}

void HeapPreparationTest::leavesTheUsersPaddingAlone()
{
    // The user's padding (here only announced, the process started without
    // it) means nothing is changed now, nor set back after start-up.
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    qputenv(variable.constData(), value);
    const HeapEnd before{reinterpret_cast<std::uintptr_t>(sbrk(0)), mallinfo2().keepcost};
    const std::future<void> ready = prepareHeap(8 * kMiB);
    qunsetenv(variable.constData());
    QVERIFY(!ready.valid());
    QCOMPARE(reinterpret_cast<std::uintptr_t>(sbrk(0)), before.end);
    QVERIFY(keptAfterFreeing(16 * kMiB) < kMiB);
    endHeapPreparation();
}

void HeapPreparationTest::growsKeepsAndGivesBack()
{
    const std::size_t bytes = 8 * kMiB;
    std::future<void> ready = prepareHeap(bytes);
    QVERIFY(ready.valid());
    ready.wait();

    // The end of the heap is free and already in memory: nothing left for
    // the main thread to fault in.
    QVERIFY2(mallinfo2().keepcost >= bytes, qPrintable(QString::number(mallinfo2().keepcost)));
    const std::size_t pages = bytes / std::size_t(sysconf(_SC_PAGESIZE));
    QCOMPARE(residentPagesAtHeapEnd(bytes), pages);

    // While start-up lasts, what is freed at the end stays, all of it.
    const std::size_t kept = keptAfterFreeing(16 * kMiB);
    QVERIFY2(kept >= 16 * kMiB, qPrintable(QString::number(kept)));

    // Then malloc trims as it does by default.
    endHeapPreparation();
    QVERIFY2(keptAfterFreeing(16 * kMiB) < kMiB, qPrintable(QString::number(mallinfo2().keepcost)));
}

void HeapPreparationTest::readsThePreparedPagesOnlyWhileStartUpLasts()
{
    std::future<void> ready = prepareHeap(8 * kMiB);
    QVERIFY(ready.valid());
    ready.wait();
    // Beside the main thread's use of the heap, another thread reads it.
    std::future<void> reading = std::async(std::launch::async, reachPreparedHeap);
    QVERIFY(keptAfterFreeing(16 * kMiB) >= 16 * kMiB);
    reading.wait();

    // Once start-up is over, malloc may give the pages back; reading them
    // then would crash, so it reads nothing.
    endHeapPreparation();
    QVERIFY(keptAfterFreeing(16 * kMiB) < kMiB);
    reachPreparedHeap();
}

QTEST_APPLESS_MAIN(HeapPreparationTest)
#include "tst_heap_preparation.moc"
