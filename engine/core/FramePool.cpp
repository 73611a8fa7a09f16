/*
 * Serves small blocks from free lists, one per multiple of 64 bytes, and passes size zero and
 * sizes above 2048 to the global operator new. When a list is empty, a chunk of 32 blocks is
 * allocated and cut up to fill it. A freed block goes back to the list picked by its size, so
 * deallocate must be given the size that allocate was given. Chunks stay with the pool until it is
 * destroyed.
 */
#include "engine/core/FramePool.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

#if defined(UMBRAL_ASAN)
#include <sanitizer/asan_interface.h>
#define UMBRAL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define UMBRAL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define UMBRAL_POISON(p, n) ((void)(p), (void)(n))
#define UMBRAL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine::frame_pool {

namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // up to 2 KiB
constexpr std::size_t kBlocksPerChunk = 32;

struct SizeClass {
  // Free blocks live outside the blocks themselves, so a free block can be poisoned whole.
  std::vector<void*> free;
  // Owns the memory; the pointers in `free` point into these arrays.
  std::vector<std::unique_ptr<std::byte[]>> chunks;
};

struct Pool {
  std::array<SizeClass, kClasses> classes;
  std::size_t reserved = 0;

  ~Pool() {
    // Unpoison before the chunks go back to the heap.
    for (std::size_t i = 0; i < kClasses; ++i)
      for (auto& chunk : classes[i].chunks)
        UMBRAL_UNPOISON(chunk.get(), (i + 1) * kGranule * kBlocksPerChunk);
  }
};

Pool& pool() {
  static Pool p;
  return p;
}

// Sizes 1 to 64 give class 0, 65 gives 1 and 2048 gives 31. Size 0 wraps round to the largest
// size_t.
std::size_t classOf(std::size_t size) {
  return (size + kGranule - 1) / kGranule - 1;
}

}  // namespace

void* allocate(std::size_t size) {
  const std::size_t c = classOf(size);
  if (size == 0 || c >= kClasses) return ::operator new(size);
  SizeClass& sc = pool().classes[c];
  if (sc.free.empty()) {
    const std::size_t blockSize = (c + 1) * kGranule;
    sc.chunks.push_back(std::make_unique<std::byte[]>(blockSize * kBlocksPerChunk));
    sc.free.reserve(sc.free.size() + kBlocksPerChunk);
    std::byte* base = sc.chunks.back().get();
    // Filled from the last block to the first, because blocks are taken from the back: the lowest
    // address goes out first.
    for (std::size_t i = kBlocksPerChunk; i-- > 0;)
      sc.free.push_back(base + i * blockSize);
    UMBRAL_POISON(base, blockSize * kBlocksPerChunk);
    pool().reserved += kBlocksPerChunk;
  }
  void* block = sc.free.back();
  sc.free.pop_back();
  UMBRAL_UNPOISON(block, (c + 1) * kGranule);
  return block;
}

void deallocate(void* block, std::size_t size) noexcept {
  const std::size_t c = classOf(size);
  if (size == 0 || c >= kClasses) {
    ::operator delete(block);
    return;
  }
  SizeClass& sc = pool().classes[c];
  UMBRAL_POISON(block, (c + 1) * kGranule);
  sc.free.push_back(block);  // never grows: capacity covers every block of the class
}

std::size_t reservedBlocks() {
  return pool().reserved;
}

}  // namespace engine::frame_pool
