/*
 * Draws one integer from a run of consecutive ones, leaving out at most one value, with a single
 * call to the engine's generator. The range check runs first, so the final narrowing to int cannot
 * overflow.
 */
#include "util/RandomDraw.h"

#include <climits>
#include <cstdint>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Random.h"

namespace Quillmark::Helpers {

void checkRangeFitsInt(int min, int count) {
  // Summed in 64 bits, as int could overflow here: from INT_MAX a count of 1 passes and 2 throws.
  if (static_cast<int64_t>(min) + count - 1 > INT_MAX)
    throw engine::ArgumentError("The range of " + std::to_string(count) + " values from " +
                                std::to_string(min) + " passes the largest int");
}

int drawExcluding(int min, int count, int excluded) {
  checkRangeFitsInt(min, count);
  const int64_t last = static_cast<int64_t>(min) + count - 1;
  const bool excludes = excluded >= min && excluded <= last;
  const int64_t left = static_cast<int64_t>(count) - (excludes ? 1 : 0);
  if (left <= 0)
    throw engine::ArgumentError("No value is left to draw among the " + std::to_string(count) +
                                " from " + std::to_string(min) + " without " +
                                std::to_string(excluded));
  // Draw an offset among the remaining candidates and step over the excluded one: uniform
  // without building a list.
  int64_t pick = engine::random().range(0, left) + min;
  // With min 5, count 4 and excluded 6, picks 5, 6, 7 become 5, 7, 8.
  if (excludes && pick >= excluded) ++pick;
  return static_cast<int>(pick);
}

}  // namespace Quillmark::Helpers
