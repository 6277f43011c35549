#include "base/heap_preparation.h"

#include "base/resident_pages.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define VENNALI_PREPARE_HEAP 1
#endif

namespace {

// glibc's defaults of M_TOP_PAD and M_TRIM_THRESHOLD.
constexpr int kDefaultTopPad = 128 * 1024;
constexpr int kDefaultTrimThreshold = 128 * 1024;
// Beyond any heap: nothing is trimmed while start-up lasts.
constexpr int kNoTrim = std::numeric_limits<int>::max();
// Reaching this much takes tens of microseconds: the longest the end of
// start-up waits for a thread reaching the heap to stop.
constexpr std::size_t kReachPartBytes = 64 * 1024;
// Below glibc's least threshold for mapping a block on its own (128 KiB).
constexpr std::size_t kHeapBlockBytes = 64 * 1024;

// Whether M_TOP_PAD and M_TRIM_THRESHOLD are ours to change and to set back
// to glibc's defaults.
bool g_topPadChanged = false;
bool g_trimThresholdChanged = false;

// The prepared part of the heap. It may be read only while it is surely part
// of the heap: resident, and nothing trimmed (which would unmap it).
struct PreparedPart
{
    std::mutex reading; // held while a thread reads it
    bool readable = false;
    std::uintptr_t start = 0;
    std::size_t length = 0;
    std::atomic<bool> stop{false};
};
PreparedPart g_prepared;

// The user's own tuning of malloc stands for the whole run.
bool userSet(const char *variable, const char *tunable)
{
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    return std::getenv(variable) || (tunables && std::strstr(tunables, tunable));
}

} // namespace

std::future<void> prepareHeap(std::size_t bytes)
{
#if defined(VENNALI_PREPARE_HEAP) && defined(MADV_POPULATE_WRITE)
    // From now on the heap grows by what is asked plus `bytes`.
    if (userSet("MALLOC_TOP_PAD_", "glibc.malloc.top_pad") || mallopt(M_TOP_PAD, int(bytes)) != 1)
        return {};
    g_topPadChanged = true;
    g_prepared.stop = false;
    // And nothing is trimmed off it meanwhile, so another thread may read it.
    g_trimThresholdChanged
        = !userSet("MALLOC_TRIM_THRESHOLD_", "glibc.malloc.trim_threshold") && mallopt(M_TRIM_THRESHOLD, kNoTrim) == 1;
    // Take blocks small enough to come from the heap (not mapped on their
    // own) until the heap has grown, then give them back: the heap ends with
    // `bytes` free.
    std::array<void *, 64> blocks{};
    std::size_t taken = 0;
    const void *const before = sbrk(0);
    while (taken < blocks.size() && sbrk(0) == before)
        blocks[taken++] = malloc(kHeapBlockBytes);
    for (std::size_t i = 0; i < taken; ++i)
        free(blocks[i]);
    // The free end of the heap; populate() and reach() take its whole pages.
    const std::size_t length = mallinfo2().keepcost;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(sbrk(0)) - length;
    if (length == 0)
        return {};
    return std::async(std::launch::async, [start, length] {
        const std::lock_guard lock(g_prepared.reading);
        // Only makes pages resident; their bytes are the ones malloc left.
        const bool resident = resident::populate(reinterpret_cast<void *>(start), length);
        g_prepared.readable = resident && g_trimThresholdChanged && !g_prepared.stop;
        g_prepared.start = start;
        g_prepared.length = length;
    });
#else
    (void)bytes;
    return {};
#endif
}

void reachPreparedHeap()
{
    const std::lock_guard lock(g_prepared.reading);
    if (!g_prepared.readable)
        return;
    // Stopped between parts, should start-up end meanwhile.
    for (std::size_t from = 0; from < g_prepared.length && !g_prepared.stop; from += kReachPartBytes) {
        resident::reach(reinterpret_cast<const void *>(g_prepared.start + from),
                        std::min(kReachPartBytes, g_prepared.length - from));
    }
}

void endHeapPreparation()
{
#if defined(VENNALI_PREPARE_HEAP)
    {
        // Whoever still reads the prepared part stops before malloc may give
        // it back, and no one starts again.
        g_prepared.stop = true;
        const std::lock_guard lock(g_prepared.reading);
        g_prepared.readable = false;
    }
    if (g_topPadChanged)
        mallopt(M_TOP_PAD, kDefaultTopPad);
    if (g_trimThresholdChanged)
        mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
    g_topPadChanged = false;
    g_trimThresholdChanged = false;
#endif
}
