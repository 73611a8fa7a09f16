#pragma once
// The private lookup of Utilities, for its tests and benchmarks.

#include <vector>

#include "util/Utilities.h"

namespace Quillmark::Utility {

struct UtilitiesAccess {
  static std::vector<float> TerrainTextureMix(const engine::Terrain& terrain,
                                              engine::Vec3 worldPos) {
    return Utilities::TerrainTextureMix(terrain, worldPos);
  }
};

}  // namespace Quillmark::Utility
