#include "base/heap_preparation.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define VENNALI_PREPARE_HEAP 1
#endif

namespace {

// glibc's default M_TOP_PAD.
constexpr int kDefaultTopPad = 128 * 1024;
// Below glibc's least threshold for mapping a block on its own (128 KiB).
constexpr std::size_t kHeapBlockBytes = 64 * 1024;

// Whether M_TOP_PAD is ours to change and to set back to glibc's default.
bool g_topPadChanged = false;

// The user's own padding of the heap stands for the whole run.
bool userSetTopPad()
{
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    return std::getenv("MALLOC_TOP_PAD_") || (tunables && std::strstr(tunables, "glibc.malloc.top_pad"));
}

} // namespace

std::future<void> prepareHeap(std::size_t bytes)
{
#if defined(VENNALI_PREPARE_HEAP) && defined(MADV_POPULATE_WRITE)
    // From now on the heap grows by what is asked plus `bytes`, and a trim
    // keeps `bytes` at its end.
    if (userSetTopPad() || mallopt(M_TOP_PAD, int(bytes)) != 1)
        return {};
    g_topPadChanged = true;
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
    const std::size_t freeAtEnd = mallinfo2().keepcost;
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t start = (end - freeAtEnd + page - 1) / page * page;
    if (freeAtEnd < page || start >= end)
        return {};
    return std::async(std::launch::async, [start, length = end / page * page - start] {
        // Only makes pages resident; their bytes are the ones malloc left.
        madvise(reinterpret_cast<void *>(start), length, MADV_POPULATE_WRITE);
    });
#else
    (void)bytes;
    return {};
#endif
}

void endHeapPreparation()
{
#if defined(VENNALI_PREPARE_HEAP)
    if (g_topPadChanged)
        mallopt(M_TOP_PAD, kDefaultTopPad);
    g_topPadChanged = false;
#endif
}
