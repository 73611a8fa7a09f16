#pragma once
// Painted ground: a height field that the renderer draws, covered by layers of textures that it
// blends by per-cell weights.
//
// The heights are the HeightfieldCollider's on the same object (one is added, flat, at creation
// when there is none), so the ground drawn is the ground walked on; its `size` is the terrain's
// extent (x, height scale, z) and the grid's corner sits at the object's origin. The alpha map
// cuts the x-z extent into alphamapWidth x alphamapHeight cells; each layer has a colour texture,
// a tile size and one weight per cell. A terrain is placed by its position only: its data is
// read as if it were neither rotated nor scaled.

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class HeightfieldCollider;

struct TerrainLayer {
  std::shared_ptr<const Texture> diffuseTexture;  // the colour, repeated every tileSize
  Vec2 tileSize{2, 2};                            // m of ground one copy covers (x, z)
  // One weight per alpha-map cell, 0..1, alphamapHeight rows of alphamapWidth from -z to +z.
  std::vector<float> weights;
};

// An alpha-map cell: column x (along world x), row z (along world z).
struct AlphamapCell {
  int x = 0;
  int z = 0;
};

class Terrain : public Component {
 public:
  static constexpr bool kDisallowMultiple = true;

  // --- Designer fields ---
  int alphamapWidth = 1;   // cells along x
  int alphamapHeight = 1;  // cells along z
  std::vector<TerrainLayer> layers;

  // --- Hooks ---
  void onCreate() override;

  // --- The data ---
  // The extent along x, the height of a sample of 1, the extent along z (m): the height
  // field's size, or zero before creation.
  Vec3 size() const;
  // The height field that holds the heights and collides them; null before creation.
  const HeightfieldCollider* heightfield() const { return heightfield_.get(); }
  int layerCount() const { return static_cast<int>(layers.size()); }
  // Why the alpha map cannot be read (a layer's weights are not one per cell, a size is not
  // positive), or null when it can.
  const char* alphamapProblem() const;

  // The cell under a world position: x = (p.x - position.x) / width x alphamapWidth, z likewise
  // with the length, each truncated towards zero. False when that cell lies outside the alpha
  // map (a position off the terrain, or not a finite number).
  bool cellAt(Vec3 worldPosition, AlphamapCell& cell) const;
  // The weight of every layer at `cell`, in layer order, into `out` (resized to layerCount()).
  // OutOfRangeError for a cell outside the alpha map; ArgumentError when alphamapProblem().
  void alphamapWeights(AlphamapCell cell, std::vector<float>& out) const;
  // The same for the cell under a world position (cellAt); OutOfRangeError naming the position
  // when that cell lies off the terrain.
  void alphamapWeightsAt(Vec3 worldPosition, std::vector<float>& out) const;

 private:
  std::string where() const;

  Ref<HeightfieldCollider> heightfield_;
};

}  // namespace engine
