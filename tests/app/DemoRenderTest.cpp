// The demo as the player first sees it, rendered headless at 1280x720: a real picture (sky,
// level, signs, arms), and the on-screen controls drawn where their layout puts them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlContext.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Subsystems.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Widget.h"
#include "support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Rgba;
using engine::Vec2;

const fs::path kAssets = fs::path(UMBRAL_SOURCE_DIR) / "assets";
constexpr int kWidth = 1280, kHeight = 720;

class DemoPicture : public test::EngineFixture {
 protected:
  void SetUp() override {
    try {
      systems = std::make_unique<engine::Subsystems>(
          engine,
          engine::SubsystemSettings{.audio = {.backend = engine::AudioBackend::Loopback},
                                    .render = engine::RenderSettings{
                                        .width = kWidth, .height = kHeight, .assetRoot = kAssets}});
    } catch (const engine::NoHeadlessGlError& e) {
      GTEST_SKIP() << e.what();
    }
    engine::loadSceneFile(engine, kAssets / "scenes" / "demo.json",
                          std::make_shared<engine::AssetDatabase>(kAssets));
    // The player settles on the floor at the start, looking down the level.
    frames(30);
  }
  void TearDown() override {
    engine.unloadScene();
    systems.reset();
  }

  engine::PixelImage picture() { return systems->renderer()->readPixels(); }
  engine::GameObject& object(std::string_view path) {
    engine::GameObject* found = engine.scene()->findByPath(path);
    if (!found) throw engine::ArgumentError("no object '" + std::string(path) + "'");
    return *found;
  }
  // The centre of a widget, in image pixels (rows counted from the top).
  std::pair<int, int> centreOf(std::string_view path) {
    const engine::Rect rect =
        systems->canvas().pixelRect(*object(path).getComponent<engine::Widget>());
    const Vec2 c = rect.center();
    return {static_cast<int>(c.x), kHeight - 1 - static_cast<int>(c.y)};
  }

  std::unique_ptr<engine::Subsystems> systems;
};

float distance(Rgba a, Rgba b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST_F(DemoPicture, IsARealPictureOfTheLevel) {
  const engine::PixelImage image = picture();
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  // Colours in 4-bit steps: a blank or one-colour frame has a handful, the lit level hundreds.
  std::set<int> colours;
  for (int y = 0; y < kHeight; y += 4)
    for (int x = 0; x < kWidth; x += 4) {
      const Rgba c = image.at(x, y);
      colours.insert(int(c.r * 15) << 8 | int(c.g * 15) << 4 | int(c.b * 15));
    }
  EXPECT_GT(colours.size(), 50u);

  // The sky at the top: a blue, lighter towards the horizon; the floor at the bottom, not sky.
  const Rgba top = image.at(kWidth / 2, 2), lower = image.at(kWidth / 2, kHeight / 4);
  EXPECT_GT(top.b, top.r + 0.15f) << "the sky at the top of the view is blue";
  EXPECT_GT(lower.r + lower.g + lower.b, top.r + top.g + top.b) << "and paler lower down";
  const Rgba ground = image.at(kWidth / 2, kHeight - 1);
  EXPECT_GT(distance(ground, top), 0.2f) << "the floor at the bottom";
}

TEST_F(DemoPicture, DrawsTheOnScreenControlsWhereTheirLayoutPutsThem) {
  const engine::PixelImage withControls = picture();
  object("Canvas").setActive(false);
  frames(1);
  const engine::PixelImage without = picture();
  object("Canvas").setActive(true);

  // The run button: its image's colour blended by its alpha over the level (its label's
  // letters leave the centre free).
  {
    const auto [x, y] = centreOf("Canvas/RunButton");
    const Rgba drawn = withControls.at(x, y), behind = without.at(x, y);
    const Rgba tint = object("Canvas/RunButton").getComponent<engine::Image>()->color;
    const Rgba blended{tint.r * tint.a + behind.r * (1 - tint.a),
                       tint.g * tint.a + behind.g * (1 - tint.a),
                       tint.b * tint.a + behind.b * (1 - tint.a), 1};
    EXPECT_LT(distance(drawn, blended), 0.06f)
        << drawn.r << " " << drawn.g << " " << drawn.b << " behind " << behind.r << " " << behind.g
        << " " << behind.b;
  }
  // The joystick: its light handle sits at the centre of the base while no finger holds it.
  {
    const auto [x, y] = centreOf("Canvas/Joystick");
    const Rgba drawn = withControls.at(x, y), behind = without.at(x, y);
    EXPECT_GT(std::min({drawn.r, drawn.g, drawn.b}), 0.8f);
    EXPECT_GT(drawn.r + drawn.g + drawn.b, behind.r + behind.g + behind.b + 0.6f);
  }
  // Far from both controls, the picture is the same with and without them.
  const auto [jx, jy] = centreOf("Canvas/Joystick");
  const auto [rx, ry] = centreOf("Canvas/RunButton");
  EXPECT_LT(distance(withControls.at((jx + rx) / 2, jy), without.at((jx + rx) / 2, jy)), 0.02f);
  EXPECT_LT(distance(withControls.at(rx, 40), without.at(rx, 40)), 0.02f);
}

// A wall right in front of the eyes, nearer than the fists reach (as when the player walks into
// one): the arms camera still draws the arms over it; without that camera the wall hides them.
TEST_F(DemoPicture, TheArmsAreDrawnOverAWallThePlayerIsPushedAgainst) {
  const std::string rig = "Player/CameraHolder/BaseKickback/WeaponKickback/CameraBob/";
  const engine::Transform& eye = object(rig + "MainCamera").transform();
  auto& wall = engine.scene()->createObject("Wall");
  wall.transform().setPosition(eye.position() + eye.forward() * 0.3f);
  wall.transform().setRotation(eye.rotation());
  auto& mesh = wall.addComponent<engine::MeshRenderer>();
  mesh.size = {6, 6, 0.05f};
  mesh.color = {0.35f, 0.38f, 0.45f, 1};
  object("Canvas").setActive(false);
  frames(1);
  const engine::PixelImage withArms = picture();
  object(rig + "ArmsCamera").getComponent<engine::Camera>()->setEnabled(false);
  frames(1);
  const engine::PixelImage wallOnly = picture();
  // Where the arms are, the two pictures differ.
  int arms = 0;
  for (int y = kHeight / 2; y < kHeight; y += 2)
    for (int x = 0; x < kWidth; x += 2) {
      arms += distance(withArms.at(x, y), wallOnly.at(x, y)) > 0.15f;
    }
  EXPECT_GT(arms, 2000) << "the arms drawn over the wall";
}

}  // namespace
