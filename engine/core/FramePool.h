#pragma once
// Fixed-size blocks for coroutine frames, so that starting a routine during play reuses memory
// instead of reaching the general heap. Main thread only.
//
// Blocks come in size classes of 64 bytes up to 2 KiB; larger frames go to the heap. Freed
// blocks are poisoned in AddressSanitizer builds, so a use after free is still caught.

#include <cstddef>

namespace engine::frame_pool {

void* allocate(std::size_t size);
void deallocate(void* block, std::size_t size) noexcept;

// Blocks the pool holds, in use or free (for tests and benchmarks).
std::size_t reservedBlocks();

}  // namespace engine::frame_pool
