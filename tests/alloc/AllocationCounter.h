#pragma once
// Counts heap allocations made by the thread that holds a counter, while it is in scope: the
// frame's thread (the audio library's mixer and the GL driver's workers run on their own). The
// test binary replaces the C allocation functions and every form of operator new for this,
// which is why it is never built with sanitizers.

#include <atomic>
#include <cstddef>

namespace test {

extern std::atomic<std::size_t> gAllocations;
extern thread_local bool gCounting;

// Allocations made directly by the loaded library whose file name contains `name` are not
// counted: the software GL driver of the test machines allocates inside every draw call, which
// a hardware driver's bookkeeping is not ours to judge either. Call before counting.
void ignoreAllocationsFrom(const char* name);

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
