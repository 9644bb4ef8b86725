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

namespace {
// Free memory in the heap's lists, not counting its end.
std::size_t freeInsideHeap()
{
    const struct mallinfo2 info = mallinfo2();
    return info.fordblks - info.keepcost;
}
} // namespace

// Small blocks the thread freed sit in its own cache, which the trim cannot reach: each can
// keep a page resident. Live blocks between them keep them from merging with anything.
TEST(FreedMemory, SmallBlocksTheThreadKeepsGoBackToTheHeap)
{
    constexpr int blocks = 7;
    constexpr std::size_t size = 1000;
    std::vector<void*> kept, freed;
    for (int i = 0; i < blocks; ++i) {
        kept.push_back(std::malloc(size));
        freed.push_back(std::malloc(size));
    }
    kept.push_back(std::malloc(size));
    for (void* block : freed)
        std::free(block);
    const std::size_t before = freeInsideHeap();

    returnFreedMemory();
    EXPECT_GE(freeInsideHeap(), before + blocks * size);
    for (void* block : kept)
        std::free(block);
}
#endif
