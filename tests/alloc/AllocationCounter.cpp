#include "alloc/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace test {
std::atomic<std::size_t> gAllocations{0};
std::atomic<bool> gCounting{false};
}  // namespace test

namespace {
void* allocate(std::size_t size) {
  if (test::gCounting.load(std::memory_order_relaxed)) ++test::gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
