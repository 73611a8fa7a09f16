// Utilities: the terrain texture lookups.

#include "engine/terrain/Terrain.h"
#include "util/Utilities.h"

namespace Quillmark::Utility {

std::vector<float> Utilities::TerrainTextureMix(const engine::Terrain& terrain,
                                                engine::Vec3 worldPos) {
  std::vector<float> weights;
  terrain.alphamapWeightsAt(worldPos, weights);
  return weights;
}

std::shared_ptr<const engine::Texture> Utilities::TerrainPosToTex(const engine::Terrain& terrain,
                                                                  engine::Vec3 worldPos) {
  // TerrainTextureMix's weights, read into a buffer kept per thread so that a caller asking every
  // frame allocates nothing.
  thread_local std::vector<float> weights;
  terrain.alphamapWeightsAt(worldPos, weights);
  // The first of the largest weights; layer 0 when all are 0.
  size_t index = 0;
  float best = 0;
  for (size_t i = 0; i < weights.size(); ++i)
    if (weights[i] > best) {
      index = i;
      best = weights[i];
    }
  if (index >= terrain.layers.size()) return nullptr;
  return terrain.layers[index].diffuseTexture;
}

}  // namespace Quillmark::Utility
