// What cameras draw besides opaque primitives: see-through meshes, triangle meshes, world text
// and particles; and no user interface without a canvas.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RenderFixture.h"
#include "engine/particles/ParticleSimulator.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Image.h"
#include "engine/ui/Widget.h"

namespace {

using engine::PrimitiveType;
using engine::Rgba;
using engine::Vec3;
using test::greenish;
using test::near;
using test::reddish;

constexpr int kCentreX = 80, kCentreY = 45;  // the picture's centre, rows from the top

int errorsMentioning(const engine::MemorySink& sink, const std::string& text) {
  int n = 0;
  for (const std::string& line : sink.errors())
    n += line.find(text) != std::string::npos;
  return n;
}

class WorldDraw : public test::RenderFixture {
 protected:
  // A square plane standing upright across the view at depth z, its face towards the camera.
  engine::MeshRenderer& wall(const char* name, float z, Rgba color) {
    auto& m = mesh(*engine.scene(), name, PrimitiveType::Plane, {0, 1, z}, color);
    m.size = {2, 0, 2};
    m.transform().setEulerAngles({-90, 0, 0});
    return m;
  }
};

// The box seen through a blue plane that is half see-through is half red, half blue.
TEST_F(WorldDraw, ATranslucentPlaneBlendsOverWhatIsBehindIt) {
  auto& plane = wall("Water", -2, {0, 0, 1, 1});
  const Rgba blue = draw().at(kCentreX, kCentreY);
  plane.setEnabled(false);
  const Rgba red = draw().at(kCentreX, kCentreY);
  plane.setEnabled(true);
  plane.color.a = 0.5f;
  const Rgba mixed = draw().at(kCentreX, kCentreY);

  ASSERT_TRUE(reddish(red));
  ASSERT_GT(blue.b, 0.4f);
  EXPECT_NEAR(mixed.r, 0.5f * (red.r + blue.r), 0.02f);
  EXPECT_NEAR(mixed.b, 0.5f * (red.b + blue.b), 0.02f);
  EXPECT_GT(mixed.r, 0.25f * red.r) << "the box shows through";
}

// Water ripples because its material says so: the light on a rippling surface varies across it
// and moves over time, while a plain see-through surface is evenly lit.
TEST_F(WorldDraw, OnlyARipplingMaterialMovesTheLightOfItsSurface) {
  box->gameObject().setActive(false);
  // Dark, where the tone curve shows small changes of light best.
  auto& water =
      mesh(*engine.scene(), "Water", PrimitiveType::Plane, {0, 0.2f, 0}, {0, 0, 0.35f, 0.5f});
  water.size = {20, 0, 20};
  // The spread of blue along a row of the surface, and one pixel of it.
  auto look = [&] {
    const engine::PixelImage picture = draw();
    float low = 1, high = 0;
    for (int x = 10; x < kWidth - 10; ++x) {
      low = std::min(low, picture.at(x, 80).b);
      high = std::max(high, picture.at(x, 80).b);
    }
    return std::pair{high - low, picture.at(kCentreX, 80).b};
  };
  const auto [plainSpread, plainPixel] = look();
  frames(40);
  EXPECT_LT(plainSpread, 1.5f / 255.0f);
  EXPECT_NEAR(look().second, plainPixel, 1.5f / 255.0f) << "and stays so";

  water.material = std::make_shared<engine::Material>(engine::Material{.ripple = true});
  const auto [spread, pixel] = look();
  EXPECT_GT(spread, 3.0f / 255.0f);
  frames(40);
  EXPECT_GT(std::abs(look().second - pixel), 1.0f / 255.0f) << "the waves move";
}

// See-through shapes come after every opaque one whatever the scene order, and the farther of
// two comes first, so the nearer tints the picture most.
TEST_F(WorldDraw, TranslucentShapesAreDrawnAfterOpaqueOnesFarthestFirst) {
  box->gameObject().setActive(false);
  {
    SCOPED_TRACE("an opaque box made after the plane shows through it");
    wall("Glass", -2, {0, 0, 1, 0.5f});
    mesh(*engine.scene(), "Behind", PrimitiveType::Box, {0, 1, 0}, {0, 1, 0, 1});
    const Rgba c = draw().at(kCentreX, kCentreY);
    EXPECT_GT(c.g, 0.22f) << "green through blue, not blue over the sky";
    EXPECT_GT(c.b, 0.2f);
  }
  load([this](engine::Scene& s) {
    auto& eye = s.createObject("Camera");
    eye.transform().setPosition({0, 1, -5});
    camera = &eye.addComponent<engine::Camera>();
    camera->backgroundColor = {0, 0, 0, 1};
  });
  {
    SCOPED_TRACE("two see-through planes: the nearer, made first, is drawn last");
    wall("Near", -3, {1, 0, 0, 0.5f});
    wall("Far", -2, {0, 0, 1, 0.5f});
    const Rgba c = draw().at(kCentreX, kCentreY);
    EXPECT_GT(c.r, 1.5f * c.b) << c.r << " " << c.b;
    EXPECT_GT(c.b, 0.05f) << "the far one shows through";
  }
}

// One triangle left of the centre, 4 m from the camera, from lists as a level file gives them.
TEST_F(WorldDraw, ATriangleMeshCoversItsPixelsAndBadListsAreRefusedOnce) {
  constexpr int kInsideX = 66, kOutsideX = 100;
  struct Case {
    const char* name;
    std::vector<int32_t> indices;
    const char* problem;  // null: drawn
  };
  const Case cases[] = {
      {"one way round", {0, 1, 2}, nullptr},
      {"the other way round, lit the same", {0, 2, 1}, nullptr},
      {"an index past the vertices", {0, 1, 3}, "index 3 (entry 2) is outside the 3 vertices"},
      {"a negative index", {0, -1, 2}, "index -1 (entry 1)"},
      {"not whole triangles", {0, 1}, "three indices per triangle"},
      {"no triangles", {}, "three indices per triangle"},
  };
  Rgba drawnColour{};
  engine::MeshRenderer* tri = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (tri) {
      engine.scene()->destroy(tri->gameObject());
      frames(1);
    }
    tri = &mesh(*engine.scene(), "Triangle", PrimitiveType::Mesh, {0, 0, -1}, {0, 1, 0, 1});
    tri->vertices = {{-1, 0.5f, 0}, {-1, 1.5f, 0}, {-0.2f, 1, 0}};
    tri->indices = c.indices;
    logged->clear();
    frames(3);
    const engine::PixelImage image = renderer->readPixels();
    const Rgba inside = image.at(kInsideX, kCentreY);
    EXPECT_TRUE(near(image.at(kOutsideX, kCentreY), test::kSky)) << "only the triangle's pixels";
    if (!c.problem) {
      EXPECT_TRUE(greenish(inside)) << inside.r << " " << inside.g << " " << inside.b;
      EXPECT_TRUE(near(image.at(kInsideX - 4, kCentreY + 3), inside)) << "flat: one colour";
      if (drawnColour.g > 0) {
        EXPECT_TRUE(near(inside, drawnColour));
      }
      drawnColour = inside;
      EXPECT_TRUE(logged->errors().empty());
    } else {
      EXPECT_TRUE(near(inside, test::kSky)) << "not drawn";
      EXPECT_EQ(errorsMentioning(*logged, "MeshRenderer on 'Triangle'"), 1) << "once";
      EXPECT_EQ(errorsMentioning(*logged, c.problem), 1);
    }
  }
  tri->indices = {2, 1, 0};
  EXPECT_TRUE(greenish(draw().at(kInsideX, kCentreY))) << "mended lists are read again";
}

// Text in its object's x-y plane, read from behind the object (looking along its +z).
TEST_F(WorldDraw, WorldTextDrawsWhereItStandsDepthTestedAndCulled) {
  auto& sign = engine.scene()->createObject("Sign");
  auto& text = sign.addComponent<engine::TextMesh>();
  text.text = "|.";  // a tall mark on the left, a low one on the right
  text.characterSize = 1.2f;
  text.color = {1, 0, 1, 1};  // magenta: nothing else in the picture is
  const auto isText = [](Rgba c) { return c.r > 0.5f && c.g < 0.35f && c.b > 0.5f; };
  const auto textInk = [&](const engine::PixelImage& image) {
    return test::inkWhere(image, isText);
  };

  sign.transform().setPosition({0, 1, -1});
  const engine::PixelImage image = draw();
  const test::Ink ink = textInk(image);
  ASSERT_GT(ink.count, 10);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, kCentreX, 3.0) << "centred on its object";
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, kCentreY, 4.0);
  const auto columnHeight = [&](int x) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
      n += isText(image.at(x, y));
    return n;
  };
  EXPECT_GT(columnHeight(ink.left), 2 * columnHeight(ink.right)) << "not mirrored";

  struct Case {
    const char* name;
    Vec3 position;
    int layer;
  };
  for (const Case& c :
       {Case{"behind the camera", {0, 1, -7}, 0}, Case{"behind the box", {0, 1, 3}, 0},
        Case{"on a layer the camera does not draw", {0, 1, -1}, kArmsLayer}}) {
    SCOPED_TRACE(c.name);
    sign.transform().setPosition(c.position);
    sign.setLayer(c.layer);
    EXPECT_EQ(textInk(draw()).count, 0);
  }
}

// Green particles that stay where they are emitted, 1.6 m above the box's centre.
class ParticleDraw : public WorldDraw {
 protected:
  engine::ParticleSimulator simulator{engine};
};

TEST_F(ParticleDraw, ParticlesShowWhereTheyAreUnlessCulled) {
  engine::ParticleSystem& sparks = stillParticles("Sparks", {0, 2.6f, 0}, 0.4f, {0, 1, 0, 1});
  engine::GameObject& emitter = sparks.gameObject();
  frames(10);
  ASSERT_GT(sparks.particleCount(), 5);

  constexpr int kRow = kCentreY - 25;  // 1.6 m up at 5 m
  engine::PixelImage image = draw();
  EXPECT_GT(image.at(kCentreX, kRow).g, 0.5f) << "the particles' centre";
  EXPECT_TRUE(near(image.at(kCentreX + 6, kRow), test::kSky)) << "round and small";

  emitter.transform().setPosition({1.5f, 2.6f, 0});
  image = draw();
  EXPECT_GT(image.at(kCentreX + 23, kRow).g, 0.5f) << "local particles move with the object";
  EXPECT_TRUE(near(image.at(kCentreX, kRow), test::kSky));

  emitter.setLayer(kArmsLayer);
  EXPECT_TRUE(near(draw().at(kCentreX + 23, kRow), test::kSky)) << "culled with the layer";
}

TEST_F(WorldDraw, WithoutACanvasNoUserInterfaceIsDrawn) {
  auto& panel = engine.scene()->createObject("Panel");
  panel.addComponent<engine::Widget>().size = {5000, 5000};
  panel.addComponent<engine::Image>().color = {0, 1, 0, 1};
  EXPECT_TRUE(reddish(draw().at(kCentreX, kCentreY)));
}

}  // namespace
