// How the world is lit and how its pictures are finished: the sun's shadow map darkens what lies
// in shadow, a material's texture keeps its size in metres, edges are multisampled, and a sun
// at or below the horizon leaves a picture with nothing black or undefined in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "RenderFixture.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Texture.h"
#include "engine/core/Transform.h"
#include "engine/particles/ParticleSimulator.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Light.h"
#include "engine/render/Lighting.h"
#include "engine/render/Material.h"
#include "engine/render/Sky.h"
#include "support/ProjectAssets.h"
#include "support/TempDir.h"

namespace {

using engine::PrimitiveType;
using engine::Rgba;
using engine::Vec3;

float brightness(Rgba c) {
  return c.r + c.g + c.b;
}

// The direction light travels from a sun `elevation` degrees above the horizon, in front of
// the camera and shining back along -z.
Vec3 sunlightAt(float elevation) {
  const float a = elevation * engine::kDegToRad;
  return {0.0f, -std::sin(a), -std::cos(a)};
}

class Lighting : public test::RenderFixture {
 protected:
  engine::DirectionalLight& addSun(Vec3 travels) {
    auto& o = engine.scene()->createObject("Sun");
    o.transform().setRotation(engine::lookRotation(
        travels, std::abs(travels.y) > 0.99f ? engine::kForward : engine::kUp));
    return o.addComponent<engine::DirectionalLight>();
  }
  void look(Vec3 from, Vec3 towards, Vec3 up = engine::kUp) {
    camera->transform().setPosition(from);
    camera->transform().setRotation(engine::lookRotation(towards - from, up));
  }
  void hideFloor() { engine.scene()->findByName("Floor")->setActive(false); }
  // A renderer of the fixture's size with `settings` in place of the fixture's.
  void remake(engine::RenderSettings settings) {
    renderer.reset();
    settings.width = kWidth;
    settings.height = kHeight;
    renderer = std::make_unique<engine::Renderer>(engine, settings);
  }
  // The picture a screenshot writes.
  engine::PixelImage screenshot() {
    const auto path = test::tempDir("lighting") / "shot.png";
    renderer->saveScreenshot(path);
    const auto shot = engine::decodeTexture(test::readFile(path), "shot.png");
    std::filesystem::remove(path);
    return {shot->width, shot->height, shot->pixels};
  }
};

// A plate high above the floor, out of the camera's view, shadows the floor the camera looks
// at; without the plate, or with the sun's shadows off, that floor is lit. On a software
// rasteriser frames leave the shadow map out unless asked, and screenshots have it.
TEST_F(Lighting, AFloorInTheSunsShadowIsDarkerThanTheSameFloorInItsLight) {
  remake({.softwareShadows = true});
  box->gameObject().setActive(false);
  look({0, 3, -5}, {0, 0, -2});
  engine::DirectionalLight& sun = addSun({0, -1, 0.087f});  // nearly overhead
  auto& plate = mesh(*engine.scene(), "Plate", PrimitiveType::Box, {0, 6, -2.5f}, {1, 1, 1, 1});
  plate.size = {3, 0.2f, 3};

  const Rgba shadowed = draw().at(kWidth / 2, kHeight / 2);
  plate.setEnabled(false);
  const Rgba lit = draw().at(kWidth / 2, kHeight / 2);
  plate.setEnabled(true);
  sun.shadows = false;
  const Rgba unshadowed = draw().at(kWidth / 2, kHeight / 2);
  sun.shadows = true;
  plate.castShadows = false;
  const Rgba notCasting = draw().at(kWidth / 2, kHeight / 2);

  EXPECT_LT(brightness(shadowed), 0.6f * brightness(lit)) << "in the plate's shadow";
  EXPECT_GT(brightness(shadowed), 0.05f) << "the sky's light still reaches it";
  EXPECT_TRUE(test::near(unshadowed, lit)) << "a sun that casts no shadows";
  EXPECT_TRUE(test::near(notCasting, lit)) << "a renderer that casts none";

  plate.castShadows = true;
  remake({});
  const Rgba frame = draw().at(kWidth / 2, kHeight / 2);
  EXPECT_TRUE(test::near(screenshot().at(kWidth / 2, kHeight / 2), shadowed, 4.0f / 255.0f))
      << "a screenshot has the shadow";
  if (engine::currentContextIsSoftware()) {
    EXPECT_TRUE(test::near(frame, lit)) << "a frame drawn on the CPU has none";
  }
}

// Casters whose boxes lie wholly outside the map's volume (beside or beyond its square, above
// its near plane towards the sun, below its far plane) are not drawn into it; one whose
// centre is outside but whose length reaches in is. The map's square is 30 m round a point
// 15 m ahead of the camera (x -30..30, z -20..40 under a sun nearly overhead).
TEST_F(Lighting, OnlyCastersReachingIntoTheShadowMapsVolumeAreDrawnIntoIt) {
  remake({.softwareShadows = true});
  addSun({0, -1, 0.087f});
  struct Caster {
    const char* name;
    Vec3 position, size;
    bool drawn;
  };
  const Caster casters[] = {
      {"Beside", {200, 0.5f, 10}, {1, 1, 1}, false},
      {"Ahead", {0, 0.5f, 300}, {1, 1, 1}, false},
      {"TowardsTheSun", {0, 200, 10}, {1, 1, 1}, false},
      {"BelowTheFloor", {0, -200, 10}, {1, 1, 1}, false},
      {"ReachingIn", {50, 0.5f, 10}, {60, 1, 1}, true},
  };
  int expected = 2;  // the fixture's floor and box
  for (const Caster& c : casters) {
    mesh(*engine.scene(), c.name, PrimitiveType::Box, c.position, {1, 1, 1, 1}).size = c.size;
    expected += c.drawn;
  }
  draw();
  EXPECT_EQ(renderer->shadowCastersDrawn(), expected);

  engine.scene()->findByName("ReachingIn")->transform().setPosition({50, 0.5f, 100});
  draw();
  EXPECT_EQ(renderer->shadowCastersDrawn(), expected - 1) << "moved out of the square";
}

// On a software rasteriser frames take a minified texture from its nearer mipmap, which costs
// less, and a screenshot blends two: with one sample and no sun, the screenshot of a grid floor
// running into the distance differs from the frame only there, and the next frame is the first.
TEST_F(Lighting, OnASoftwareRasteriserOnlyScreenshotsBlendTwoMipmaps) {
  if (!engine::currentContextIsSoftware()) GTEST_SKIP() << "frames blend two mipmaps here";
  remake({.samples = 1});
  box->gameObject().setActive(false);
  engine::AssetDatabase assets(test::assetsRoot());
  auto& floor = *engine.scene()->findByName("Floor")->getComponent<engine::MeshRenderer>();
  floor.material = assets.load<engine::Material>("materials/grid.material.json");
  floor.size = {200, 0, 200};
  look({0, 0.5f, -5}, {0, 0.3f, 5});

  const engine::PixelImage frame = draw();
  const engine::PixelImage shot = screenshot();
  EXPECT_TRUE(draw().pixels == frame.pixels) << "frames sample as before the screenshot";
  int differ = 0;
  for (int y = kHeight / 2; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      differ += !test::near(shot.at(x, y), frame.at(x, y), 1.0f / 255.0f);
  EXPECT_GT(differ, 20) << "the far floor, blended in the screenshot";
}

// Looking straight down from 1.5 m at the project's grid material, the metre lines cross the
// centre row one metre apart at the spacing the camera's field of view gives.
TEST_F(Lighting, TheGridTexturesMetreLinesAreOneMetreApartInThePicture) {
  box->gameObject().setActive(false);
  engine::AssetDatabase assets(test::assetsRoot());
  auto& floor = *engine.scene()->findByName("Floor")->getComponent<engine::MeshRenderer>();
  floor.material = assets.load<engine::Material>("materials/grid.material.json");
  floor.color = {1, 1, 1, 1};
  constexpr float kHeightAbove = 1.5f, kOffset = 0.3f;  // m; the camera is off the lines
  look({kOffset, kHeightAbove, 0.5f}, {kOffset, 0, 0.5f}, engine::kForward);
  const float perMetre =
      (kHeight / 2.0f) / (kHeightAbove * std::tan(0.5f * camera->fieldOfView * engine::kDegToRad));

  const engine::PixelImage image = draw();
  std::vector<float> row;
  for (int x = 0; x < kWidth; ++x)
    row.push_back(brightness(image.at(x, kHeight / 2)));
  std::vector<float> sorted = row;
  std::sort(sorted.begin(), sorted.end());
  const float median = sorted[sorted.size() / 2];
  // The lines: runs of pixels clearly darker than the floor, by their centres.
  std::vector<float> lines;
  for (int x = 0; x < kWidth;) {
    if (row[static_cast<size_t>(x)] > 0.95f * median) {
      ++x;
      continue;
    }
    const int start = x;
    while (x < kWidth && row[static_cast<size_t>(x)] <= 0.95f * median)
      ++x;
    lines.push_back(0.5f * static_cast<float>(start + x - 1));
  }

  ASSERT_EQ(lines.size(), 3u) << "the lines at x = -1, 0 and 1 m; " << perMetre << " px/m";
  EXPECT_NEAR(lines[1] - lines[0], perMetre, 1.5f);
  EXPECT_NEAR(lines[2] - lines[1], perMetre, 1.5f);
  EXPECT_NEAR(std::abs(lines[1] + 0.5f - kWidth / 2.0f), kOffset * perMetre, 1.5f)
      << "the line at x = 0 lies as far from the centre as the camera is from it";
}

// A box turned about the view's axis has slanted edges against the background: multisampled,
// pixels along them take colours between the two; with one sample they are one or the other.
// On a software rasteriser frames are drawn with one sample, and a screenshot draws its frame
// again multisampled.
TEST_F(Lighting, EdgesAreSmoothWithMultisamplingAndHardWithout) {
  hideFloor();
  box->transform().setEulerAngles({0, 0, 30});
  // No highlight: the box is pure red and the background blue, so blue measures coverage.
  box->material = std::make_shared<engine::Material>(engine::Material{.specular = 0.0f});
  const auto between = [](const engine::PixelImage& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const float b = image.at(x, y).b;
        n += b > 0.1f * test::kSky.b && b < 0.9f * test::kSky.b;
      }
    return n;
  };
  remake({.samples = 4, .softwareSamples = 4});
  // Every OpenGL ES 3.0 context allows four samples.
  EXPECT_EQ(renderer->samples(), 4) << "four asked for";
  EXPECT_GT(between(draw()), 30) << "the edges' pixels";

  remake({.samples = 1});
  EXPECT_EQ(renderer->samples(), 1);
  EXPECT_EQ(between(draw()), 0) << "one sample a pixel";

  remake({});
  const engine::PixelImage frame = draw();
  const engine::PixelImage picture = screenshot();
  EXPECT_GT(between(picture), 30) << "the screenshot is multisampled";
  if (engine::currentContextIsSoftware()) {
    EXPECT_EQ(renderer->samples(), 1) << "frames drawn on the CPU have one sample";
    EXPECT_EQ(between(frame), 0);
    EXPECT_EQ(between(renderer->readPixels()), between(picture)) << "the picture last drawn";
    EXPECT_EQ(between(draw()), 0) << "and the next frame is cheap again";
  }
}

// The sun from overhead down to below the horizon, under a sky: the picture is never black or
// undefined anywhere, the sky's light still shows the box, and a sun below the horizon gives
// no light and casts no shadows.
TEST_F(Lighting, ASunAtOrBelowTheHorizonLeavesNothingBlackOrUndefined) {
  engine.scene()->createObject("Sky").addComponent<engine::Sky>();
  engine::DirectionalLight& sun = addSun(sunlightAt(90));
  for (float elevation : {90.0f, 30.0f, 2.0f, 0.5f, 0.0f, -3.0f, -60.0f}) {
    SCOPED_TRACE(elevation);
    sun.transform().setRotation(engine::lookRotation(
        sunlightAt(elevation), elevation > 89.0f ? engine::kForward : engine::kUp));
    const engine::PixelImage image = draw();
    int dark = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const Rgba c = image.at(x, y);
        dark += !(brightness(c) > 0.06f);  // a NaN is not greater either
      }
    EXPECT_EQ(dark, 0);
    EXPECT_TRUE(test::reddish(image.at(kWidth / 2, kHeight / 2))) << "the box";

    const engine::FrameLighting light = engine::frameLighting(&sun, nullptr, renderer->settings());
    EXPECT_TRUE(std::isfinite(light.sunColor.x + light.sunColor.y + light.sunColor.z));
    if (elevation <= 0.0f) {
      EXPECT_EQ(light.sunColor, Vec3(0.0f)) << "no light from below";
    }
  }
  // Low in the sky the light is warmer than high up.
  const auto warmth = [&](float elevation) {
    sun.transform().setRotation(engine::lookRotation(sunlightAt(elevation)));
    const Vec3 c = engine::frameLighting(&sun, nullptr, renderer->settings()).sunColor;
    return c.x / c.z;
  };
  EXPECT_GT(warmth(4), 1.25f * warmth(60));
}

// Puffs that stay where they are emitted, 6 m in front of the camera, under a sky: lit from the
// viewer's side of the sun they are brighter than lit from beyond them, and with the sun below
// the horizon only the sky's light shows them: they never glow white whatever the sun. Far
// away, a red puff fades into the horizon's colour like the sky beside it.
TEST_F(Lighting, ParticlesAreLitByTheSunAndTheSkyAndFogged) {
  hideFloor();
  box->gameObject().setActive(false);
  auto& sky = engine.scene()->createObject("Sky").addComponent<engine::Sky>();
  engine::DirectionalLight& sun = addSun(sunlightAt(30));
  engine::ParticleSimulator simulator{engine};
  engine::ParticleSystem& puffs = stillParticles("Puffs", {0, 1, 1}, 1, {1, 1, 1, 1}, 100);
  frames(10);
  ASSERT_GT(puffs.particleCount(), 5);

  const auto seenWith = [&](Vec3 travels) {
    sun.transform().setRotation(engine::lookRotation(travels));
    return draw().at(kWidth / 2, kHeight / 2);
  };
  const Rgba frontLit = seenWith({0, -0.5f, 0.87f});  // from behind the camera
  const Rgba backLit = seenWith(sunlightAt(30));
  const Rgba night = seenWith(sunlightAt(-30));
  EXPECT_GT(brightness(frontLit), 1.3f * brightness(backLit)) << "the sun on the side seen";
  EXPECT_LE(brightness(night), brightness(backLit) + 0.01f) << "only the sky's light";
  EXPECT_LT(brightness(night), 0.7f * 3.0f) << "no glow at night";

  puffs.startColor = {1, 0, 0, 1};
  puffs.startSize = 40;
  puffs.clear();
  sun.transform().setRotation(engine::lookRotation(Vec3{0, -0.5f, 0.87f}));
  sky.fogDensity = 0;
  frames(10);
  EXPECT_TRUE(test::reddish(draw().at(kWidth / 2, kHeight / 2))) << "red near by";
  sky.fogDensity = 0.05f;
  puffs.transform().setPosition({0, 1, 300});
  const engine::PixelImage far = draw();
  EXPECT_TRUE(test::near(far.at(kWidth / 2, kHeight / 2), far.at(kWidth / 2 + 30, kHeight / 2),
                         3.0f / 255.0f))
      << "far off in the fog, the sky's colour";
}

}  // namespace
