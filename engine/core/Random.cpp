/*
 * Steps a 256-bit state once per 64-bit draw and derives ranges, floats and UUIDs from those
 * draws. The same seed and the same order of calls repeat the same results, so an added draw
 * shifts everything after it. Nothing here locks the state.
 */
#include "engine/core/Random.h"

#include <random>
#include <string>

#include "engine/core/Errors.h"

namespace engine {

namespace {
uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
// k must be 1 to 63, since a shift by 64 is undefined.
uint64_t rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}
}  // namespace

Random::Random(uint64_t seed) {
  this->seed(seed);
}

void Random::seed(uint64_t seed) {
  // Each call advances `seed` itself, so the four words differ and cannot all be zero, a state the
  // generator would never leave.
  for (auto& s : state_)
    s = splitmix64(seed);
}

uint64_t Random::nextU64() {
  const uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

int64_t Random::range(int64_t minInclusive, int64_t maxExclusive) {
  if (maxExclusive <= minInclusive)
    throw ArgumentError("Empty random range [" + std::to_string(minInclusive) + ", " +
                        std::to_string(maxExclusive) + ")");
  const uint64_t span = static_cast<uint64_t>(maxExclusive - minInclusive);
  // Rejection keeps the draw uniform for spans that do not divide 2^64.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  // For a span of 10 the limit is 18446744073709551610: the six highest values are drawn again,
  // and each remainder is equally likely.
  uint64_t x;
  do
    x = nextU64();
  while (x >= limit);
  return minInclusive + static_cast<int64_t>(x % span);
}

float Random::value() {
  // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and none
  // rounds up to 1.
  return static_cast<float>(nextU64() >> 40) * (1.0f / 16777216.0f);
}

std::array<uint8_t, 16> Random::uuid4() {
  std::array<uint8_t, 16> bytes;
  const uint64_t hi = nextU64(), lo = nextU64();
  for (int i = 0; i < 8; ++i) {
    // Highest byte first: i = 0 shifts by 56.
    bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(hi >> (56 - 8 * i));
    bytes[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(lo >> (56 - 8 * i));
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  return bytes;
}

Random& random() {
  static Random generator{std::random_device{}() ^ (uint64_t{std::random_device{}()} << 32)};
  return generator;
}

}  // namespace engine
