/*
 * Checks how a world position becomes an alpha map cell and how that cell becomes one weight per
 * layer. The tests share a small patch placed away from the world origin, so a lookup that forgot
 * the object's position would fail. They also cover positions off the patch, a weight list of the
 * wrong length, and the height field a bare terrain receives.
 */
#include "engine/terrain/Terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Errors.h"
#include "engine/physics/Collider.h"
#include "support/EngineFixture.h"

namespace {

using engine::AlphamapCell;
using engine::Terrain;
using engine::Vec3;

class TerrainData : public test::EngineFixture {
 protected:
  // 8 x 4 m at (10, 0, 20), an alpha map of 4 x 2 cells of 2 m, one layer whose weight in
  // each cell is its index / 10.
  Terrain& makeTerrain() {
    engine::Scene& s = emptyScene();
    engine::GameObject& o = s.createObject("Patch");
    o.transform().setPosition({10, 0, 20});
    auto& field = o.addComponent<engine::HeightfieldCollider>();
    field.size = {8, 1, 4};
    field.heights.assign(4, 0.0f);
    Terrain& t = o.addComponent<Terrain>();
    t.alphamapWidth = 4;
    t.alphamapHeight = 2;
    t.layers.resize(1);
    for (int i = 0; i < 8; ++i)
      t.layers[0].weights.push_back(static_cast<float>(i) / 10.0f);
    return t;
  }
};

TEST_F(TerrainData, ATerrainWithoutAHeightFieldGetsAFlatOne) {
  engine::GameObject& o = emptyScene().createObject("Bare");
  Terrain& t = o.addComponent<Terrain>();
  ASSERT_NE(t.heightfield(), nullptr);
  EXPECT_EQ(t.heightfield(), o.getComponent<engine::HeightfieldCollider>());
  EXPECT_EQ(t.size(), Vec3(10, 1, 10));
  EXPECT_EQ(t.heightfield()->heights, std::vector<float>(4, 0.0f));
}

// Offsets from the corner are divided by the 2 m cell and truncated: x = 9.5 gives -0.25 and so
// cell 0, while x = 7.9 gives -1.05 and so cell -1, which is off.
TEST_F(TerrainData, CellsTruncateTowardsZeroAndBordersBelongToTheFarCell) {
  const Terrain& t = makeTerrain();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    Vec3 at;
    bool on;
    int x, z;
  } cases[] = {
      {{10, 0, 20}, true, 0, 0},
      {{11.99f, 5, 21.9f}, true, 0, 0},
      {{12, 0, 20}, true, 1, 0},
      {{12, 0, 22}, true, 1, 1},
      {{17.99f, 0, 23.99f}, true, 3, 1},
      {{18, 0, 20}, false, 0, 0},  // the far edge is off
      {{10, 0, 24}, false, 0, 0},
      {{9.5f, 0, 20}, true, 0, 0},   // within a cell of the near edge truncates to cell 0
      {{7.9f, 0, 20}, false, 0, 0},  // a whole cell before it is off
      {{nan, 0, 20}, false, 0, 0},
      {{1e30f, 0, 20}, false, 0, 0},
      {{10, 0, -1e30f}, false, 0, 0},
  };
  for (const auto& c : cases) {
    // Starts from values no row expects, so a call that returns true without filling the cell is
    // noticed.
    AlphamapCell cell{-7, -7};
    EXPECT_EQ(t.cellAt(c.at, cell), c.on) << c.at.x << ", " << c.at.z;
    if (c.on) {
      EXPECT_EQ(cell.x, c.x) << c.at.x;
      EXPECT_EQ(cell.z, c.z) << c.at.z;
    }
  }
}

TEST_F(TerrainData, WeightsAreReadPerCellAndOffTheTerrainIsOutOfRange) {
  Terrain& t = makeTerrain();
  std::vector<float> w;
  // x: 6.5 / 2 = 3.25, column 3; z: 3 / 2 = 1.5, row 1. Rows are stored one after another, so the
  // index is 1 * 4 + 3 = 7 and the weight 0.7.
  t.alphamapWeightsAt({16.5f, 0, 23}, w);
  EXPECT_EQ(w, std::vector<float>{0.7f});
  // Column 4 is one past the last, yet as a flat index 4 would still fall inside the eight
  // weights, so each axis has to be checked by itself.
  EXPECT_THROW(t.alphamapWeights({4, 0}, w), engine::OutOfRangeError);
  try {
    t.alphamapWeightsAt({18, 0, 20}, w);
    ADD_FAILURE() << "off the terrain, yet no error";
  } catch (const engine::OutOfRangeError& e) {
    EXPECT_NE(std::string(e.what()).find("'Patch'"), std::string::npos) << e.what();
  }
  // Seven weights now stand for eight cells. The read below asks for cell 0, whose weight still
  // exists, and is refused all the same.
  t.layers[0].weights.pop_back();
  EXPECT_NE(t.alphamapProblem(), nullptr);
  EXPECT_THROW(t.alphamapWeightsAt({10, 0, 20}, w), engine::ArgumentError);
}

}  // namespace
