/*
 * Gives out distinct numbers from atomic counters; relaxed order suffices because nothing else is
 * synchronised through them.
 */
#include "engine/core/ComponentSet.h"

#include <atomic>

namespace engine {

uint64_t firstVersion() {
  static std::atomic<uint64_t> starts{0};
  // The first call returns 1 << 32, the second 2 << 32.
  return (starts.fetch_add(1, std::memory_order_relaxed) + 1) << 32;
}

namespace detail {
size_t nextComponentSetIndex() {
  static std::atomic<size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

}  // namespace engine
