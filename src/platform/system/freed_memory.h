#pragma once

namespace veltaro {

// Blocks of 1 MB and more (downloaded photos, page images, PDF buffers) are mapped on
// their own and go back to the system as soon as they are freed. Left alone, the C library
// raises that size after each large free and keeps later large blocks in its heaps, where
// a 40-photo sheet leaves a hundred megabytes behind. Call once, first thing in main.
void returnLargeBlocksWhenFreed();

// All threads share two heaps. Left alone, the C library gives each thread that finds the
// heaps busy one of its own, up to eight per core, and keeps each for good; trimming cannot
// reach the reserve at each one's end, so a photo sheet's decoding left about 150 kB in each,
// more on machines with more cores. Small freed blocks are merged at once, not kept in fast
// bins: the trim merges those first, and what that merge adds to a worker heap's end stays
// resident (the C library trims only the main heap's end). Call once, first thing in main,
// before any thread starts.
void shareHeapsAmongThreads();

// Hands the pages of smaller freed memory back to the system. The C library keeps what a
// document freed, on every thread that used it, for reuse.
void returnFreedMemory();

} // namespace veltaro
