#include "util/RandomHelper.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Random.h"

namespace Quillmark::Helpers {

namespace {
void checkFitsInt(int min, int max) {
  if (static_cast<int64_t>(min) + max - 1 > INT_MAX)
    throw engine::ArgumentError("The range of " + std::to_string(max) + " values from " +
                                std::to_string(min) + " passes the largest int");
}
}  // namespace

int RandomHelper::Range(int min, int max) {
  if (min == max) return min;
  if (max == 1) {
    _old = min;
    return min;
  }
  if (max <= 0)
    throw engine::ArgumentError("A random range needs at least one value, not " +
                                std::to_string(max));
  checkFitsInt(min, max);
  // Uniform over the candidates other than _old, without building a list: draw an offset
  // among the remaining ones and step over _old.
  const int64_t last = static_cast<int64_t>(min) + max - 1;
  const bool excludes = _old >= min && _old <= last;
  int64_t pick = engine::random().range(0, excludes ? max - 1 : max) + min;
  if (excludes && pick >= _old) ++pick;
  _old = static_cast<int>(pick);
  return _old;
}

std::vector<int> RandomHelper::RandomList(int min, int max, int count) {
  if (max < 0)
    throw engine::ArgumentError("A random list cannot hold a negative count of values: " +
                                std::to_string(max));
  if (max > 0) checkFitsInt(min, max);
  struct Keyed {
    std::array<uint8_t, 16> key;
    int value;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(static_cast<size_t>(max));
  for (int i = 0; i < max; ++i)
    keyed.push_back({engine::random().uuid4(), min + i});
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
