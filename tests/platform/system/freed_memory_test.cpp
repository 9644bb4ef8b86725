#include "platform/system/freed_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>

using namespace veltaro;

// The warmed blocks stay in the heap, free, for the start to take; once it ends, the next
// large free hands the unused end back.
TEST(StartHeap, WarmedMemoryStaysFreeInTheHeapUntilTheStartEnds)
{
    constexpr std::size_t warmed = 2 * 1024 * 1024;
    returnLargeBlocksWhenFreed();
    const std::size_t freeBefore = mallinfo2().fordblks;
    warmStartHeap(warmed).wait();
    EXPECT_GE(mallinfo2().fordblks, freeBefore + warmed);

    endStartHeap();
    void* volatile block = std::malloc(256 * 1024);
    std::free(block);
    EXPECT_LT(mallinfo2().keepcost, warmed / 2);
}
#endif
