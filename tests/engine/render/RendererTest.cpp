#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneLoader.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using engine::PrimitiveType;
using engine::Rgba;
using engine::Vec3;

constexpr int kWidth = 160, kHeight = 90;
constexpr Rgba kBackground{0.1f, 0.2f, 0.6f, 1.0f};
constexpr int kArmsLayer = 6;

bool near(Rgba a, Rgba b, float tolerance = 2.5f / 255.0f) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}
bool reddish(Rgba c) {
  return c.r > 0.4f && c.g < 0.1f && c.b < 0.1f;
}
bool greenish(Rgba c) {
  return c.g > 0.4f && c.r < 0.1f && c.b < 0.1f;
}

// A grey floor and a red 1 m box at eye height 5 m in front of a camera that looks along +z.
class Render : public test::EngineFixture {
 protected:
  std::unique_ptr<engine::Renderer> renderer;
  engine::Camera* camera = nullptr;
  engine::MeshRenderer* box = nullptr;

  void SetUp() override {
    try {
      renderer = std::make_unique<engine::Renderer>(
          engine, engine::RenderSettings{.width = kWidth, .height = kHeight});
    } catch (const engine::ArgumentError& e) {
      GTEST_SKIP() << e.what();
    }
    load([this](engine::Scene& s) {
      auto& eye = s.createObject("Camera");
      eye.transform().setPosition({0, 1, -5});
      camera = &eye.addComponent<engine::Camera>();
      camera->backgroundColor = kBackground;
      camera->cullingMask &= ~engine::layerBit(kArmsLayer);
      mesh(s, "Floor", PrimitiveType::Plane, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}).size = {20, 0, 20};
      box = &mesh(s, "Box", PrimitiveType::Box, {0, 1, 0}, {1, 0, 0, 1});
    });
  }
  void TearDown() override {
    EngineFixture::TearDown();
    renderer.reset();
  }

  static engine::MeshRenderer& mesh(engine::Scene& s, const char* name, PrimitiveType primitive,
                                    Vec3 position, Rgba color) {
    auto& o = s.createObject(name);
    o.transform().setPosition(position);
    auto& m = o.addComponent<engine::MeshRenderer>();
    m.primitive = primitive;
    m.color = color;
    return m;
  }

  engine::Image draw() {
    frames(1);
    return renderer->readPixels();
  }
};

TEST_F(Render, TheBoxIsLitRedAtTheCentreTheFloorBelowAndTheSkyIsBackground) {
  const engine::Image image = draw();
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  const Rgba centre = image.at(kWidth / 2, kHeight / 2);
  EXPECT_TRUE(reddish(centre)) << centre.r << " " << centre.g << " " << centre.b;
  EXPECT_LT(centre.r, 0.99f) << "lit, not the flat colour";
  EXPECT_TRUE(near(image.at(0, 0), kBackground)) << "top-left is sky";
  EXPECT_TRUE(near(image.at(kWidth - 1, 0), kBackground));
  const Rgba floor = image.at(kWidth / 2, kHeight - 2);
  EXPECT_FALSE(near(floor, kBackground)) << "the floor fills the bottom";
  EXPECT_NEAR(floor.r, floor.b, 0.02f) << "grey";
}

// Engine space is left-handed: +x on the right of the picture, +y at the top.
TEST_F(Render, ObjectsLandOnTheSideOfThePictureTheyAreOn) {
  struct Case {
    Vec3 position;
    int x, y;  // where the box must show, px from the top left
  };
  for (const Case& c : {Case{{2.5f, 1, 0}, kWidth * 3 / 4 + 10, kHeight / 2},
                        Case{{-2.5f, 1, 0}, kWidth / 4 - 10, kHeight / 2},
                        Case{{0, 2.5f, 0}, kWidth / 2, kHeight / 4 - 4}}) {
    box->transform().setPosition(c.position);
    const engine::Image image = draw();
    EXPECT_TRUE(reddish(image.at(c.x, c.y))) << "box at " << c.position.x << ", " << c.position.y;
    EXPECT_FALSE(reddish(image.at(kWidth - 1 - c.x, kHeight - 1 - c.y))) << "not mirrored";
  }
}

TEST_F(Render, LayersOutsideTheCullingMaskAreNotDrawn) {
  box->gameObject().setLayer(3);
  camera->cullingMask = ~engine::layerBit(3);
  engine::Image image = draw();
  EXPECT_TRUE(near(image.at(kWidth / 2, kHeight / 2), kBackground)) << "the box is culled";
  EXPECT_FALSE(near(image.at(kWidth / 2, kHeight - 2), kBackground)) << "the floor is not";

  camera->cullingMask |= engine::layerBit(3);
  image = draw();
  EXPECT_TRUE(reddish(image.at(kWidth / 2, kHeight / 2)));
}

// An arms camera draws a green sphere beyond the red one: with the higher depth it clears depth
// and draws over; with the lower depth the main camera draws over it.
TEST_F(Render, TheHigherDepthCameraDrawsOverTheLowerOne) {
  auto& arms = engine.scene()->createObject("ArmsCamera");
  arms.transform().setPosition({0, 1, -5});
  auto& armsCamera = arms.addComponent<engine::Camera>();
  armsCamera.cullingMask = engine::layerBit(kArmsLayer);
  armsCamera.backgroundColor = {1, 1, 1, 1};
  auto& held = mesh(*engine.scene(), "Held", PrimitiveType::Sphere, {0, 1, 3}, {0, 1, 0, 1});
  held.radius = 0.8f;  // wholly behind the red box, which grows to 2 m
  box->size = {2, 2, 2};
  held.gameObject().setLayer(kArmsLayer);

  struct Case {
    float armsDepth;
    bool greenOnTop;
    Rgba corner;  // the lowest camera's background
  };
  for (const Case& c : {Case{1, true, kBackground}, Case{-1, false, {1, 1, 1, 1}}}) {
    armsCamera.depth = c.armsDepth;
    const engine::Image image = draw();
    const Rgba centre = image.at(kWidth / 2, kHeight / 2);
    EXPECT_EQ(greenish(centre), c.greenOnTop) << "arms depth " << c.armsDepth;
    EXPECT_EQ(reddish(centre), !c.greenOnTop) << "arms depth " << c.armsDepth;
    EXPECT_TRUE(reddish(image.at(kWidth / 2 + 14, kHeight / 2))) << "the red box around it";
    EXPECT_TRUE(near(image.at(0, 0), c.corner)) << "only the lowest camera clears colour";
  }
}

// Scene data names the primitive and its sizes: a 3 m capsule reaches above where a sphere of
// its radius would end, and is no wider than that sphere.
TEST_F(Render, AMeshRendererFromSceneDataDrawsItsShape) {
  const std::string text = R"({"objects": [
    {"name": "Eye", "position": [0, 1, -5],
     "components": [{"type": "Camera", "fields": {"backgroundColor": "#000000ff"}}]},
    {"name": "Pillar", "position": [0, 1, 0], "components": [{"type": "MeshRenderer", "fields": {
      "primitive": "Capsule", "radius": 0.5, "height": 3, "color": "#00ff00ff"}}]}]})";
  engine::loadSceneJson(engine, engine::parseSceneText(text, "pillar.json"), "pillar.json",
                        std::make_shared<engine::AssetDatabase>(test::tempDir("render")));
  const engine::Image image = draw();
  EXPECT_TRUE(greenish(image.at(kWidth / 2, kHeight / 2)));
  EXPECT_TRUE(greenish(image.at(kWidth / 2, kHeight / 2 - 24))) << "1.4 m above its centre";
  EXPECT_TRUE(near(image.at(kWidth / 2 - 12, kHeight / 2), {0, 0, 0, 1})) << "0.7 m to the side";
}

TEST_F(Render, TheScreenshotIsAPngOfThePictureTopRowFirst) {
  const engine::Image image = draw();
  const auto path = test::tempDir("render") / "shot.png";
  renderer->saveScreenshot(path);

  std::ifstream in(path, std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8), 0);

  int w = 0, h = 0, channels = 0;
  stbi_uc* decoded = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  const bool same = std::memcmp(decoded, image.pixels.data(), image.pixels.size()) == 0;
  stbi_image_free(decoded);
  EXPECT_TRUE(same) << "the file holds the framebuffer, top row first";
  EXPECT_TRUE(near(image.at(0, 0), kBackground)) << "the sky is the first row";

  EXPECT_THROW(renderer->saveScreenshot(path / "no" / "such.png"), engine::ArgumentError);
  std::filesystem::remove(path);
}

}  // namespace
