/*
 * Both functions first shrink the range to whole pages, its start rounded up and its end down, so
 * memory of a neighbour on a shared page is left alone. populate() then makes one system call for
 * the range, while reach() loads one byte a page.
 */
#include "base/resident_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace resident {

namespace {

std::uintptr_t pageSize()
{
#if defined(__linux__)
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    return page;
#else
    return 4096;
#endif
}

} // namespace

bool populate(void *begin, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const std::uintptr_t page = pageSize();
    // With pages of 4096, begin 5000 and 10000 bytes, first is 8192 and end 12288: one page.
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / page * page;
    // A range without a whole page can put end below first, and the unsigned end - first would
    // wrap to a huge length.
    return first < end && madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)begin;
    (void)bytes;
    return false;
#endif
}

void reach(const void *begin, std::size_t bytes) noexcept
{
    const std::uintptr_t page = pageSize();
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / page * page;
    // An atomic load: the owner may be writing the page meanwhile, and the
    // value is never used.
    for (std::uintptr_t at = first; at < end; at += page)
        (void)__atomic_load_n(reinterpret_cast<const unsigned char *>(at), __ATOMIC_RELAXED);
}

} // namespace resident
