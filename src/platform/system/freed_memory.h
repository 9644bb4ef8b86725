#pragma once

namespace veltaro {

// Blocks of 1 MB and more (downloaded photos, page images, PDF buffers) are mapped on
// their own and go back to the system as soon as they are freed. Left alone, the C library
// raises that size after each large free and keeps later large blocks in its heaps, where
// a 40-photo sheet leaves a hundred megabytes behind. Call once, first thing in main.
void returnLargeBlocksWhenFreed();

// Hands the pages of smaller freed memory back to the system. The C library keeps what a
// document freed, on every thread that used it, for reuse.
void returnFreedMemory();

} // namespace veltaro
