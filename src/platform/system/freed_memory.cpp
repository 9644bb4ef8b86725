#include "platform/system/freed_memory.h"

#include <cstdlib> // defines __GLIBC__ with the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace veltaro {

void returnLargeBlocksWhenFreed()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

void shareHeapsAmongThreads()
{
#if defined(__GLIBC__)
    // Two, not one: parallel photo decoding and PDF building measured no slower with two than
    // with a heap per thread, but PDF building was slower with one.
    mallopt(M_ARENA_MAX, 2);
    // No fast bins (see the header).
    mallopt(M_MXFAST, 0);
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace veltaro
