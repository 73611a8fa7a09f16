#pragma once
// Random integers from a range that never repeat the previous draw of the same instance.

#include <cstdint>
#include <vector>

namespace Quillmark::Helpers {

class RandomHelper {
 public:
  // One of the `max` consecutive integers min .. min + max - 1 (`max` is a count), never the
  // value this instance returned last, unless it is the only candidate. Range(m, m) returns m
  // and forgets nothing. Raises ArgumentError when there is no candidate or the range passes
  // the largest int.
  int Range(int min, int max);

  // The first `count` of the integers min .. min + max - 1 in a uniformly random order:
  // distinct values, all of them when count >= max, none when count <= 0. ArgumentError for a
  // negative `max` or a range past the largest int.
  static std::vector<int> RandomList(int min, int max, int count);

 private:
  int _old = 0;  // the last value returned; 0 at first, so a first draw avoids 0
};

}  // namespace Quillmark::Helpers
