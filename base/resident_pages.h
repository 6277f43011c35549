#pragma once
// A page of new memory costs a page fault the first time it is written, and
// on a virtual machine a fault can cost 10 µs and more (measured here: 10.5 µs
// a page by touching, against 0.4 µs a page made resident in one call).
//
// Where the hypervisor keeps page tables of its own beside the guest's, a
// resident page costs one more fault, taken by the hypervisor, the first time
// the program reaches it; any thread of the process can take that one for the
// others (measured here, 2.8 MB first written by one thread: 6.9 ms on fresh
// pages, 2.8 ms on pages made resident, 0.13 ms on pages made resident and
// read by another thread before). On a machine of its own, reading a
// resident page costs a cache miss and saves nothing.

#include <cstddef>

namespace resident {

// Makes the pages lying wholly inside [begin, begin + bytes) resident and
// writable in one call, without changing a byte of them. Only where the
// kernel can populate pages (Linux 5.14); elsewhere, or for a range it
// refuses, it does nothing: the pages then come one fault at a time as before.
// Whether the pages were made resident.
bool populate(void *begin, std::size_t bytes) noexcept;

// Reads a byte of each page lying wholly inside [begin, begin + bytes) and
// leaves it as it is. For resident memory another thread is about to use:
// the reads are harmless beside that thread's writes. (Reading a page that is
// not resident would map it read-only, and the first write would still
// fault.)
void reach(const void *begin, std::size_t bytes) noexcept;

} // namespace resident
