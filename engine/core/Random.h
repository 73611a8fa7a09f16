#pragma once
// Random numbers for the game (xoshiro256** with a splitmix64 seeding). The process has one
// generator, seeded from the system's entropy; headless runs reseed it for repeatable traces.

#include <array>
#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed);
  void seed(uint64_t seed);

  uint64_t nextU64();
  uint32_t nextU32() { return static_cast<uint32_t>(nextU64() >> 32); }
  // Uniform in [minInclusive, maxExclusive); ArgumentError when the range is empty.
  int64_t range(int64_t minInclusive, int64_t maxExclusive);
  // Uniform in [0, 1).
  float value();
  // A version-4 (random) UUID, 16 bytes in network order.
  std::array<uint8_t, 16> uuid4();

 private:
  std::array<uint64_t, 4> state_{};
};

// The process's generator (main thread).
Random& random();

}  // namespace engine
