#pragma once
// The uniform draw that RandomHelper and Utilities share: one of a run of consecutive integers,
// skipping one value.

namespace Quillmark::Helpers {

// ArgumentError when the `count` integers from `min` pass the largest int.
void checkRangeFitsInt(int min, int count);

// One of the `count` integers min .. min + count - 1 other than `excluded` (which need not be
// among them), uniformly, from the engine's generator. ArgumentError when no candidate is left
// or the range passes the largest int.
int drawExcluding(int min, int count, int excluded);

}  // namespace Quillmark::Helpers
