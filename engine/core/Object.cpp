/*
 * Issues handles from a table of slots and tells live from stale by comparing generations. A
 * retired slot is reused under its next generation.
 */
#include "engine/core/Object.h"

#include <vector>

namespace engine::handles {

namespace {
// Main thread only, like everything that creates or destroys scene objects.
struct Table {
  std::vector<uint32_t> generations{0};  // slot 0 is never used
  std::vector<uint32_t> free;
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

Handle issue() {
  Table& t = table();
  if (!t.free.empty()) {
    uint32_t index = t.free.back();
    t.free.pop_back();
    return {index, t.generations[index]};
  }
  t.generations.push_back(1);
  return {static_cast<uint32_t>(t.generations.size() - 1), 1};
}

void retire(Handle handle) {
  Table& t = table();
  // A second retire must do nothing: the index would be listed as free twice and two owners would
  // share it.
  if (!alive(handle)) return;
  uint32_t& gen = t.generations[handle.index];
  // Wraps to 1, as generation 0 means no handle.
  gen = gen == UINT32_MAX ? 1 : gen + 1;
  t.free.push_back(handle.index);
}

bool alive(Handle handle) {
  const Table& t = table();
  return handle.index < t.generations.size() && handle.generation != 0 &&
         t.generations[handle.index] == handle.generation;
}

}  // namespace engine::handles
