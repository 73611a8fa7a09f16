#pragma once
// Counts heap allocations made by this process while a counter is in scope. The test binary
// replaces the global operator new for this, which is why it is never built with sanitizers.

#include <atomic>
#include <cstddef>

namespace test {

extern std::atomic<std::size_t> gAllocations;
extern std::atomic<bool> gCounting;

class AllocationCounter {
 public:
  AllocationCounter() {
    gAllocations = 0;
    gCounting = true;
  }
  ~AllocationCounter() { gCounting = false; }
  std::size_t count() const { return gAllocations.load(); }
};

}  // namespace test
