#pragma once
// A page of new heap costs a page fault the first time it is written, and on
// a virtual machine a fault can cost 10 µs and more (measured here: 10.5 µs a
// page by touching, against 0.4 µs a page made resident in one call). The
// main thread writes some megabytes of new heap on its way to the first
// paint, one fault a page.
//
// prepareHeap() has malloc grow its heap by that much in one step and keep it
// while the program starts, and makes those pages resident on a thread of its
// own with one call, so the main thread finds them ready. Only where malloc
// is glibc's, the kernel can populate pages (Linux 5.14) and the user has not
// padded the heap themselves (MALLOC_TOP_PAD_, glibc.malloc.top_pad in
// GLIBC_TUNABLES); elsewhere it does nothing. While start-up lasts nothing is
// trimmed off the heap (unless the user set the trim threshold themselves),
// so that another thread may read the prepared pages for the main thread.

#include <cstddef>
#include <future>

// Call first, before any other thread of the program starts. The future ends
// when the pages are resident (or nothing was done).
std::future<void> prepareHeap(std::size_t bytes);

// For a thread with nothing left to do before the first paint: reads the
// prepared pages, so that those the main thread has yet to use cost it no
// fault of a hypervisor's (see base/resident_pages.h). Only once they are
// resident (it does nothing before) and until endHeapPreparation(), which
// stops it.
void reachPreparedHeap();

// Once start-up is over: malloc goes back to growing and trimming its heap as
// it does by default (when prepareHeap() changed anything). Nothing reads the
// prepared pages any more when it returns.
void endHeapPreparation();
