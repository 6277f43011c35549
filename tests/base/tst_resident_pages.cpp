// Pages are made resident only where they lie wholly inside the range, and
// neither making them resident nor reading them changes a byte.

#include "base/resident_pages.h"

#include <QTest>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace {

// Asked of the system at run time, since page sizes differ between machines. Offsets and
// expectations below are built from it, so they hold for 4096 bytes as for 16384.
const std::size_t kPage = std::size_t(sysconf(_SC_PAGESIZE));

// A fresh mapping of `pages` pages, none of them resident yet.
class Mapping
{
public:
    // A failed mmap() is kept as MAP_FAILED and not reported here, so a test must ask valid()
    // before it touches data().
    explicit Mapping(std::size_t pages)
        : m_bytes(pages * kPage)
        , m_data(static_cast<unsigned char *>(
              mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
    }
    ~Mapping()
    {
        if (m_data != MAP_FAILED)
            munmap(m_data, m_bytes);
    }
    // A copy would unmap the same range a second time.
    Mapping(const Mapping &) = delete;
    Mapping &operator=(const Mapping &) = delete;

    // mmap() reports failure as MAP_FAILED, which is not a null pointer, so a null check would
    // miss it.
    bool valid() const { return m_data != MAP_FAILED; }
    unsigned char *data() const { return m_data; }

    // '1' for a resident page, '.' for one that is not.
    QByteArray residency() const
    {
        // mincore() fills one byte per page and does not touch the pages, so asking leaves the
        // answer unchanged.
        std::vector<unsigned char> flags(m_bytes / kPage);
        if (mincore(m_data, m_bytes, flags.data()) != 0)
            return "mincore failed";
        QByteArray pages;
        // Only the lowest bit of a flag has a defined meaning; the others must be masked off.
        for (const unsigned char flag : flags)
            pages += (flag & 1) ? '1' : '.';
        return pages;
    }

private:
    // Must stay declared before m_data: members are initialised in this order, and the mmap() call
    // reads m_bytes.
    std::size_t m_bytes;
    unsigned char *m_data;
};

// Whether this kernel makes pages resident on request (Linux 5.14).
bool kernelPopulates()
{
    // The probe uses a page of its own, so it cannot make a page of the mapping under test
    // resident.
    const Mapping scratch(1);
    return scratch.valid() && madvise(scratch.data(), kPage, MADV_POPULATE_WRITE) == 0;
}

} // namespace

class ResidentPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void populatesWholePagesOnly_data();
    void populatesWholePagesOnly();
    void leavesEveryByte();
    void refusesWhatIsNotMapped();
};

void ResidentPagesTest::populatesWholePagesOnly_data()
{
    // Offsets from the mapping's start, in bytes; the mapping has 6 pages.
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<bool>("populated");
    QTest::addColumn<QByteArray>("residency");

    const auto page = qsizetype(kPage);
    QTest::newRow("whole pages") << page << 3 * page << true << QByteArray(".111..");
    // With 4096-byte pages the range is 4097 to 16385: it misses the first byte of page 1 and
    // reaches one byte into page 4, which leaves pages 2 and 3.
    QTest::newRow("starts inside a page") << page + 1 << 3 * page << true << QByteArray("..11..");
    // The range ends at 16383, one byte short of the end of page 3, so only pages 1 and 2 are
    // whole.
    QTest::newRow("ends inside a page") << page << 3 * page - 1 << true << QByteArray(".11...");
    // The range leaves out the first and the last byte of page 1, so no page is whole and
    // populate() must return false.
    QTest::newRow("within one page") << page + 1 << page - 2 << false << QByteArray("......");
    QTest::newRow("nothing") << page << qsizetype(0) << false << QByteArray("......");
}

void ResidentPagesTest::populatesWholePagesOnly()
{
    QFETCH(qsizetype, from);
    QFETCH(qsizetype, bytes);
    QFETCH(bool, populated);
    QFETCH(QByteArray, residency);

    const Mapping mapping(6);
    QVERIFY(mapping.valid());
    // The baseline: pages found resident later were made so by populate().
    QCOMPARE(mapping.residency(), QByteArray("......"));
    const bool done = resident::populate(mapping.data() + from, std::size_t(bytes));
    if (!kernelPopulates()) {
        // Nothing done, and said so.
        QCOMPARE(done, false);
        QCOMPARE(mapping.residency(), QByteArray("......"));
        return;
    }
    QCOMPARE(done, populated);
    QCOMPARE(mapping.residency(), residency);
}

void ResidentPagesTest::leavesEveryByte()
{
    const Mapping mapping(4);
    QVERIFY(mapping.valid());
    // Only page 1 is written, the others stay zero. The values run 1, 8, 15 and on, wrapping at
    // 256, so shifted or cleared bytes would show.
    for (std::size_t i = 0; i < kPage; ++i)
        mapping.data()[kPage + i] = static_cast<unsigned char>(i * 7 + 1);
    // This constructor copies the bytes, so the snapshot does not follow later changes to the
    // mapping.
    const QByteArray before(reinterpret_cast<const char *>(mapping.data()), qsizetype(4 * kPage));

    // The result is ignored because the bytes must survive whether or not the kernel can populate.
    resident::populate(mapping.data(), 4 * kPage);
    resident::reach(mapping.data(), 4 * kPage);

    QCOMPARE(QByteArray(reinterpret_cast<const char *>(mapping.data()), qsizetype(4 * kPage)), before);
}

void ResidentPagesTest::refusesWhatIsNotMapped()
{
    // Mapping a range and giving it back yields a page-aligned address with nothing behind it,
    // without guessing one.
    void *gap = mmap(nullptr, 2 * kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(gap != MAP_FAILED);
    QCOMPARE(munmap(gap, 2 * kPage), 0);
    QVERIFY(!resident::populate(gap, 2 * kPage));
}

QTEST_APPLESS_MAIN(ResidentPagesTest)
#include "tst_resident_pages.moc"
