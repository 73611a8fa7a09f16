/*
 * Finds which alpha-map cell lies under a world position and reads the weight of each layer there.
 * The extent comes from the HeightfieldCollider that onCreate() finds or adds, so nothing can be
 * read before that hook has run. alphamapWeightsAt() goes through cellAt() to alphamapWeights(),
 * which checks the map again on each read because the sizes and layers are public fields that can
 * change between calls.
 */
#include "engine/terrain/Terrain.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflection/Registration.h"

namespace engine {
namespace {

// The constant exists for its initialiser, which registers the component during static
// initialisation.
[[maybe_unused]] const auto kTerrain = registerComponent<Terrain>("Terrain", [](auto& t) {
  t.doc(
      "Painted ground over the HeightfieldCollider on its object, textures blended by per-cell "
      "weights.");
  t.field("alphamapWidth", &Terrain::alphamapWidth).range(1, 4096);
  t.field("alphamapHeight", &Terrain::alphamapHeight).range(1, 4096);
  t.list("layers", &Terrain::layers, [](auto& l) {
    l.field("diffuseTexture", &TerrainLayer::diffuseTexture);
    l.field("tileSize", &TerrainLayer::tileSize).range(0.001, 1e5).unit("m");
    l.field("weights", &TerrainLayer::weights).range(0, 1);
  });
});

}  // namespace

void Terrain::onCreate() {
  HeightfieldCollider* field = gameObject().getComponent<HeightfieldCollider>();
  if (!field) {
    field = &gameObject().addComponent<HeightfieldCollider>();
    field->heights.assign(4, 0.0f);  // 2 x 2 samples: flat ground of the default size
  }
  heightfield_ = field;
}

Vec3 Terrain::size() const {
  const HeightfieldCollider* field = heightfield_.get();
  return field ? field->size : Vec3{0, 0, 0};
}

const char* Terrain::alphamapProblem() const {
  const Vec3 extent = size();
  // Written as a negated test so that a NaN extent is reported too.
  if (!(extent.x > 0 && extent.z > 0)) return "the terrain's size along x and z is not positive";
  if (alphamapWidth < 1 || alphamapHeight < 1) return "the alpha map has no cells";
  // Widened before multiplying, since 65536 x 65536 cells would overflow an int.
  const size_t cells = static_cast<size_t>(alphamapWidth) * static_cast<size_t>(alphamapHeight);
  for (const TerrainLayer& layer : layers)
    if (layer.weights.size() != cells) return "a layer's weights are not one per alpha-map cell";
  return nullptr;
}

// With the origin at 10, an extent of 100 and 50 cells, x = 35 gives 25 / 100 * 50 = 12.5, so
// column 12. The far edge gives 50 and is refused. Truncation is towards zero, so a point less
// than one cell before the origin still lands in cell 0. A zero extent gives infinity or NaN,
// which the range test turns down.
bool Terrain::cellAt(Vec3 worldPosition, AlphamapCell& cell) const {
  const Vec3 origin = transform().position();
  const Vec3 extent = size();
  // In doubles, so that the truncation is that of the exact quotient and a huge or NaN
  // position is caught before it becomes an int.
  const double x =
      std::trunc((static_cast<double>(worldPosition.x) - origin.x) / extent.x * alphamapWidth);
  const double z =
      std::trunc((static_cast<double>(worldPosition.z) - origin.z) / extent.z * alphamapHeight);
  if (!(x >= 0 && x < alphamapWidth && z >= 0 && z < alphamapHeight)) return false;
  cell = {static_cast<int>(x), static_cast<int>(z)};
  return true;
}

void Terrain::alphamapWeights(AlphamapCell cell, std::vector<float>& out) const {
  // Comes before the indexing below, which relies on every layer having one weight per cell.
  if (const char* problem = alphamapProblem())
    throw ArgumentError("The alpha map of " + where() + " cannot be read: " + problem);
  if (cell.x < 0 || cell.x >= alphamapWidth || cell.z < 0 || cell.z >= alphamapHeight)
    throw OutOfRangeError("The alpha-map cell (" + std::to_string(cell.x) + ", " +
                          std::to_string(cell.z) + ") is off " + where() + ", whose alpha map is " +
                          std::to_string(alphamapWidth) + " x " + std::to_string(alphamapHeight) +
                          " cells");
  // Rows follow one another along z: with a width of 4, cell (1, 2) is at 2 * 4 + 1 = 9.
  const size_t at = static_cast<size_t>(cell.z) * static_cast<size_t>(alphamapWidth) +
                    static_cast<size_t>(cell.x);
  out.resize(layers.size());
  for (size_t i = 0; i < layers.size(); ++i)
    out[i] = layers[i].weights[at];
}

void Terrain::alphamapWeightsAt(Vec3 worldPosition, std::vector<float>& out) const {
  AlphamapCell cell;
  // Tested first, so a terrain without an extent gives OutOfRangeError here, not the ArgumentError
  // of alphamapWeights().
  if (!cellAt(worldPosition, cell)) {
    const Vec3 origin = transform().position(), extent = size();
    throw OutOfRangeError(
        fmt::format("The position ({}, {}, {}) is off {}, which covers x {} to {} and z {} to {}",
                    worldPosition.x, worldPosition.y, worldPosition.z, where(), origin.x,
                    origin.x + extent.x, origin.z, origin.z + extent.z));
  }
  alphamapWeights(cell, out);
}

std::string Terrain::where() const {
  return "the terrain on '" + gameObject().path() + "'";
}

}  // namespace engine
