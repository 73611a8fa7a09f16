// The renderer draws terrains: their layers' textures blended by the alpha map's weights.

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/assets/Texture.h"
#include "engine/physics/Collider.h"
#include "engine/terrain/Terrain.h"

namespace {

using engine::Rgba;
using test::greenish;
using test::reddish;

std::shared_ptr<const engine::Texture> solid(uint8_t r, uint8_t g, uint8_t b) {
  auto t = std::make_shared<engine::Texture>();
  t->name = "solid";
  t->width = t->height = 2;
  for (int i = 0; i < 4; ++i)
    t->pixels.insert(t->pixels.end(), {r, g, b, 255});
  return t;
}

class TerrainDraw : public test::RenderFixture {
 protected:
  // Flat ground 4 x 4 m from (-2, 0.01, 0), two cells across: red on the left, green on the
  // right; the box is put away.
  engine::Terrain& makeTerrain() {
    box->gameObject().setActive(false);
    engine::GameObject& o = engine.scene()->createObject("Ground");
    o.transform().setPosition({-2, 0.01f, 0});
    auto& field = o.addComponent<engine::HeightfieldCollider>();
    field.size = {4, 1, 4};
    field.heights.assign(4, 0.0f);
    engine::Terrain& t = o.addComponent<engine::Terrain>();
    t.alphamapWidth = 2;
    t.alphamapHeight = 1;
    t.layers = {{solid(255, 0, 0), {1, 1}, {1, 0}}, {solid(0, 255, 0), {1, 1}, {0, 1}}};
    return t;
  }
};

TEST_F(TerrainDraw, LayersShowWhereTheirWeightsAreAndBlendBetweenCells) {
  engine::Terrain& t = makeTerrain();
  engine::PixelImage image = draw();
  // Row 57 looks at the ground about 7 m ahead; x = -1.5 m and +1.5 m there are columns 63, 97.
  const Rgba left = image.at(63, 57), right = image.at(97, 57), middle = image.at(80, 57);
  EXPECT_TRUE(reddish(left)) << left.r << " " << left.g << " " << left.b;
  EXPECT_TRUE(greenish(right)) << right.r << " " << right.g << " " << right.b;
  EXPECT_GT(middle.r, 0.2f) << "between the cells' centres both layers show";
  EXPECT_GT(middle.g, 0.2f);

  // New weights are drawn at the next render: all green.
  t.layers[0].weights = {0, 0};
  t.layers[1].weights = {1, 1};
  image = draw();
  EXPECT_TRUE(greenish(image.at(63, 57)));
  for (const std::string& error : logged->errors())
    ADD_FAILURE() << error;
}

TEST_F(TerrainDraw, BadWeightsAreLoggedOnceAndNothingIsDrawn) {
  engine::Terrain& t = makeTerrain();
  t.layers[1].weights = {0, 1, 0};
  const engine::PixelImage image = draw();
  draw();
  EXPECT_FALSE(greenish(image.at(97, 57)));
  ASSERT_EQ(logged->errors().size(), 1u);
  EXPECT_NE(logged->errors()[0].find("'Ground' is not drawn"), std::string::npos);
}

}  // namespace
