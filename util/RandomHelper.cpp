/*
 * Offers two kinds of draw: one remembers its last result in the instance and excludes it from the
 * next draw, the other shuffles a whole run and touches no instance state.
 */
#include "util/RandomHelper.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Random.h"
#include "util/RandomDraw.h"

namespace Quillmark::Helpers {

int RandomHelper::Range(int min, int max) {
  if (min == max) return min;
  // A lone candidate is returned even when it equals _old, since drawExcluding would throw with
  // nothing left to draw.
  if (max == 1) {
    _old = min;
    return min;
  }
  if (max <= 0)
    throw engine::ArgumentError("A random range needs at least one value, not " +
                                std::to_string(max));
  // Two candidates or more: one is always left without _old.
  _old = drawExcluding(min, max, _old);
  return _old;
}

std::vector<int> RandomHelper::RandomList(int min, int max, int count) {
  if (max < 0)
    throw engine::ArgumentError("A random list cannot hold a negative count of values: " +
                                std::to_string(max));
  // Checked before the loop so that min + i cannot overflow.
  if (max > 0) checkRangeFitsInt(min, max);
  struct Keyed {
    std::array<uint8_t, 16> key;
    int value;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(static_cast<size_t>(max));
  for (int i = 0; i < max; ++i)
    keyed.push_back({engine::random().uuid4(), min + i});
  // Sorting by random keys shuffles the values; all max of them are keyed and sorted, however
  // small count is.
  std::sort(keyed.begin(), keyed.end(),
            [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  std::vector<int> out;
  const int n = std::clamp(count, 0, max);
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    out.push_back(keyed[static_cast<size_t>(i)].value);
  return out;
}

}  // namespace Quillmark::Helpers
