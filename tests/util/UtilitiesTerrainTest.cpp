// Utilities: the terrain texture lookups.

#include <gtest/gtest.h>

#include "engine/assets/Texture.h"
#include "engine/core/Errors.h"
#include "engine/physics/Collider.h"
#include "engine/terrain/Terrain.h"
#include "support/EngineFixture.h"
#include "support/UtilitiesAccess.h"
#include "util/Utilities.h"

namespace {

using Quillmark::Utility::Utilities;
using Quillmark::Utility::UtilitiesAccess;

// The tests compare textures by pointer, so each call makes an object of its own; the name only
// tells them apart for a reader.
std::shared_ptr<const engine::Texture> texture(const char* name) {
  auto t = std::make_shared<engine::Texture>();
  t->name = name;
  return t;
}

// Builds a small flat ground whose layers take their textures from the array below in order, so a
// test can name the expected winner by its index. At most three layers fit.
class UtilitiesTerrain : public test::EngineFixture {
 protected:
  // 2 x 1 cells over 4 x 2 m at the origin, with the given weights of each layer per cell.
  engine::Terrain& terrain(std::vector<std::vector<float>> weights) {
    engine::GameObject& o = emptyScene().createObject("Ground");
    o.addComponent<engine::HeightfieldCollider>().size = {4, 1, 2};
    o.getComponent<engine::HeightfieldCollider>()->heights.assign(4, 0.0f);
    engine::Terrain& t = o.addComponent<engine::Terrain>();
    t.alphamapWidth = 2;
    t.alphamapHeight = 1;
    // The outer index is the layer and the inner one the cell: {{0.3, 0.5}, {0.7, 0}} gives the
    // first layer 0.3 in cell 0 and 0.5 in cell 1.
    for (size_t i = 0; i < weights.size(); ++i)
      t.layers.push_back({textures[i], {2, 2}, weights[i]});
    return t;
  }
  std::shared_ptr<const engine::Texture> textures[3] = {texture("grass"), texture("sand"),
                                                        texture("stone")};
};

TEST_F(UtilitiesTerrain, TheLayerWithTheLargestWeightWinsAndTiesKeepTheEarlier) {
  // Cell 0: 30 % grass and 70 % sand. Cell 1: grass and stone equal.
  const engine::Terrain& t = terrain({{0.3f, 0.5f}, {0.7f, 0.0f}, {0.0f, 0.5f}});
  // Each cell is 4 m / 2 = 2 m wide, so x = 1 falls in cell 0, where sand's 0.7 wins, and x = 3 in
  // cell 1.
  EXPECT_EQ(Utilities::TerrainPosToTex(t, {1, 0, 1}), textures[1]);
  EXPECT_EQ(Utilities::TerrainPosToTex(t, {3, 0, 1}), textures[0]);
  // The border between the cells belongs to the second.
  EXPECT_EQ(Utilities::TerrainPosToTex(t, {1.999f, 0, 1}), textures[1]);
  EXPECT_EQ(Utilities::TerrainPosToTex(t, {2, 0, 1}), textures[0]);
  EXPECT_EQ(UtilitiesAccess::TerrainTextureMix(t, {2, 0, 1}),
            (std::vector<float>{0.5f, 0.0f, 0.5f}));
  // The far edge is already outside: x = 4 would be cell 2, and the last is 1. The negative z lies
  // more than a whole cell before the ground, so no way of rounding brings it back in.
  EXPECT_THROW(Utilities::TerrainPosToTex(t, {4, 0, 1}), engine::OutOfRangeError);
  EXPECT_THROW(UtilitiesAccess::TerrainTextureMix(t, {1, 0, -2.5f}), engine::OutOfRangeError);
}

// With all weights 0 no layer beats the first, so the first is returned. An empty texture and an
// empty layer list both give null, so a caller cannot tell the two apart.
TEST_F(UtilitiesTerrain, NoWeightGivesTheFirstLayerAndNoLayerNothing) {
  engine::Terrain& t = terrain({{0, 0}, {0, 0}});
  EXPECT_EQ(Utilities::TerrainPosToTex(t, {1, 0, 1}), textures[0]);
  t.layers[0].diffuseTexture = nullptr;
  EXPECT_EQ(Utilities::TerrainPosToTex(t, {1, 0, 1}), nullptr) << "a layer without a texture";
  t.layers.clear();
  EXPECT_EQ(Utilities::TerrainPosToTex(t, {1, 0, 1}), nullptr);
  EXPECT_TRUE(UtilitiesAccess::TerrainTextureMix(t, {1, 0, 1}).empty());
}

}  // namespace
