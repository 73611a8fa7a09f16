#pragma once
// Scene layers as seen by physics queries: an object is on one of 32 layers, and every query
// takes a mask of the layers it may hit.

#include <cstdint>

namespace engine {

using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
constexpr LayerMask layerBit(int layer) {
  return LayerMask{1} << static_cast<unsigned>(layer);
}

// Whether trigger colliders count as hits. They do by default, as overlap tests expect.
enum class QueryTriggers : uint8_t { Collide, Ignore };

}  // namespace engine
