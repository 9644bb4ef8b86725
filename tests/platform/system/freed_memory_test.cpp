#include "platform/system/freed_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <vector>

using namespace veltaro;

// A window's surface is written while it may be painted: what it holds stays.
TEST(WriteEveryPage, KeepsWhatTheMemoryHolds)
{
    std::vector<unsigned char> memory(5 * 4096 + 100);
    std::iota(memory.begin(), memory.end(), 1);
    const std::vector<unsigned char> before = memory;
    writeEveryPage(memory.data() + 3, memory.size() - 3);
    EXPECT_EQ(memory, before);
}

#if defined(__GLIBC__)
#include <malloc.h>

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
