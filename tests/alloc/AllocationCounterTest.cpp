#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>
#include <new>

#include "alloc/AllocationCounter.h"

namespace {

void* volatile gSink;

// The libraries under the engine reach the heap through malloc and its relatives, and aligned
// types through aligned new: a frame allocating any of these ways must fail the tests.
TEST(AllocationCounter, SeesEveryWayIntoTheHeap) {
  struct alignas(64) Wide {
    char bytes[64];
  };
  struct Case {
    const char* what;
    void (*allocateAndFree)();
  };
  const Case cases[] = {
      {"malloc",
       [] {
         gSink = std::malloc(24);
         std::free(gSink);
       }},
      {"calloc",
       [] {
         gSink = std::calloc(3, 8);
         std::free(gSink);
       }},
      {"realloc",
       [] {
         gSink = std::realloc(nullptr, 24);
         std::free(gSink);
       }},
      {"aligned_alloc",
       [] {
         gSink = std::aligned_alloc(64, 64);
         std::free(gSink);
       }},
      {"new",
       [] {
         gSink = new int(1);
         delete static_cast<int*>(gSink);
       }},
      {"aligned new",
       [] {
         gSink = new Wide;
         delete static_cast<Wide*>(gSink);
       }},
      {"the physics' allocator",
       [] {
         gSink = btAlignedAlloc(24, 16);
         btAlignedFree(gSink);
       }},
  };
  for (const Case& c : cases) {
    test::AllocationCounter counter;
    c.allocateAndFree();
    EXPECT_EQ(counter.count(), 1u) << c.what;
  }
}

}  // namespace
