#pragma once

#include <cstddef>
#include <future>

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

// A start's first page writes a few megabytes of new heap on the main thread, and where the
// program runs in a virtual machine each first write to a page traps to the hypervisor
// (about 12 us each on the machine the figures come from, against well under one on bare
// metal). Takes `bytes` of the main heap and has a helper thread write every page and give
// the blocks back, while the main thread waits on the display server; the heap keeps them,
// ready, until endStartHeap(). The future tells when the helper is done.
std::future<void> warmStartHeap(std::size_t bytes);
// Writes every page of [begin, begin + bytes) once: from a helper thread, it spares the
// thread that uses the memory next those traps. Each write puts back the byte it reads, in
// one step, so what the memory holds is kept, even while another thread writes it.
void writeEveryPage(void* begin, std::size_t bytes);
// Lets the heap hand back its unused end again, as before warmStartHeap().
void endStartHeap();

// Hands the pages of smaller freed memory back to the system. The C library keeps what a
// document freed, on every thread that used it, for reuse.
void returnFreedMemory();

} // namespace veltaro
