#include "platform/system/freed_memory.h"

#include <atomic>
#include <cstdlib>   // defines __GLIBC__ with the C library
#include <vector>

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

namespace {
// The C library's own threshold for trimming the heap's end.
constexpr int defaultTrimThreshold = 128 * 1024;
// Under the mapping threshold set above, so the blocks come from the main heap.
constexpr std::size_t warmBlock = 512 * 1024;
constexpr std::size_t pageSize = 4096;
} // namespace

std::future<void> warmStartHeap(std::size_t bytes)
{
#if defined(__GLIBC__)
    // Kept when the blocks come back: freed at the heap's end, they would be trimmed at once.
    mallopt(M_TRIM_THRESHOLD, int(2 * bytes + defaultTrimThreshold));
    std::vector<char*> blocks;
    for (std::size_t taken = 0; taken < bytes; taken += warmBlock)
        if (auto* block = static_cast<char*>(std::malloc(warmBlock)))
            blocks.push_back(block);
    // The blocks are the helper's until it frees them: nothing else writes them meanwhile.
    return std::async(std::launch::async, [blocks = std::move(blocks)] {
        for (char* block : blocks) {
            writeEveryPage(block, warmBlock);
            std::free(block);
        }
    });
#else
    (void)bytes;
    return std::async(std::launch::deferred, [] {});
#endif
}

void writeEveryPage(void* begin, std::size_t bytes)
{
    auto* bytesAt = static_cast<unsigned char*>(begin);
    for (std::size_t at = 0; at < bytes; at += pageSize)
        std::atomic_ref(bytesAt[at]).fetch_or(0, std::memory_order_relaxed);
}

void endStartHeap()
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, defaultTrimThreshold);
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace veltaro
