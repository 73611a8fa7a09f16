// Skinned meshes drawn: the picture of a bent two-bone strip, skinned on the GPU, covers the
// pixels its CPU-skinned triangles cover; it is drawn only enabled and on a layer the camera
// draws; and it shades the floor only while it casts shadows.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Skinning.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

float brightness(engine::Rgba c) {
  return c.r + c.g + c.b;
}

class SkinnedDraw : public test::RenderFixture {
 protected:
  // Made before the renderer (the fixture's SetUp), so it poses the meshes first every frame.
  engine::SkinningSystem skinning{engine};
  engine::SkinnedMeshRenderer* strip = nullptr;
  engine::Transform* lower = nullptr;

  // A strip 2 m long along +x and 0.3 m high, facing the camera, its left half on the upper
  // bone at x = -1 and its right half on the lower bone at x = 0; the columns between share
  // the two bones. Vertices every 0.25 m.
  void SetUp() override {
    RenderFixture::SetUp();
    if (IsSkipped()) return;
    auto& scene = *engine.scene();
    auto& root = scene.createObject("Arm");
    root.transform().setPosition({-1, 1, 0});
    auto& upper = scene.createObject("Upper", &root);
    auto& lowerBone = scene.createObject("Lower", &upper);
    lowerBone.transform().setLocalPosition({1, 0, 0});
    lower = &lowerBone.transform();
    strip = &scene.createObject("Skin", &root).addComponent<engine::SkinnedMeshRenderer>();
    strip->bones = {&upper.transform(), lower};
    strip->color = {0.2f, 0.9f, 0.2f, 1};
    constexpr int kColumns = 9;
    for (int c = 0; c < kColumns; ++c) {
      const float x = 0.25f * static_cast<float>(c);
      // Weight on the lower bone: none left of 0.75 m, all right of 1.25 m.
      const float w = std::clamp((x - 0.75f) / 0.5f, 0.0f, 1.0f);
      for (float y : {-0.15f, 0.15f}) {
        strip->vertices.push_back({x, y, 0});
        strip->boneIndices.insert(strip->boneIndices.end(), {0, 1, 0, 0});
        strip->boneWeights.push_back({1 - w, w, 0, 0});
      }
      if (c + 1 < kColumns) {
        const int a = 2 * c;
        strip->indices.insert(strip->indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
      }
    }
    strip->rebind();
  }

  // Where the CPU-skinned strip falls in the picture: pixel centres inside its triangles.
  std::vector<bool> cpuCoverage() {
    const engine::Mat4 toClip =
        renderer->viewProjection(*camera) * strip->transform().localToWorldMatrix();
    std::vector<Vec2> screen;
    for (const Vec3& v : strip->skinnedVertices()) {
      const Vec4 clip = toClip * Vec4(v, 1.0f);
      const Vec2 ndc = Vec2(clip) / clip.w;
      // Rows counted from the top, as the picture's.
      screen.push_back({(ndc.x * 0.5f + 0.5f) * kWidth, (0.5f - ndc.y * 0.5f) * kHeight});
    }
    std::vector<bool> covered(kWidth * kHeight, false);
    const auto edge = [](Vec2 a, Vec2 b, Vec2 p) {
      return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    for (size_t t = 0; t < strip->indices.size(); t += 3) {
      const Vec2 a = screen[static_cast<size_t>(strip->indices[t])];
      const Vec2 b = screen[static_cast<size_t>(strip->indices[t + 1])];
      const Vec2 c = screen[static_cast<size_t>(strip->indices[t + 2])];
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const Vec2 p{x + 0.5f, y + 0.5f};
          const float e0 = edge(a, b, p), e1 = edge(b, c, p), e2 = edge(c, a, p);
          if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
            covered[static_cast<size_t>(y * kWidth + x)] = true;
        }
    }
    return covered;
  }
};

// The strip bent up at its middle in three poses: the pixels the renderer draws are the ones
// the CPU-skinned triangles cover, but for a few along the edges. With the mesh disabled, or on
// a layer the camera leaves out, nothing is drawn.
TEST_F(SkinnedDraw, TheGpuSkinnedPictureMatchesTheCpuSkinnedTriangles) {
  engine.scene()->findByName("Floor")->setActive(false);
  box->gameObject().setActive(false);
  camera->transform().setPosition({0, 1, -2.5f});
  for (float bend : {0.0f, 90.0f, 135.0f}) {
    SCOPED_TRACE(bend);
    lower->setLocalEulerAngles({0, 0, bend});
    const engine::PixelImage image = draw();
    const std::vector<bool> expected = cpuCoverage();
    int inked = 0, wanted = 0, wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool ink = !test::near(image.at(x, y), test::kSky, 8.0f / 255.0f);
        const bool want = expected[static_cast<size_t>(y * kWidth + x)];
        inked += ink;
        wanted += want;
        wrong += ink != want;
      }
    EXPECT_GT(wanted, 400) << "the strip fills a good part of the picture";
    EXPECT_NEAR(inked, wanted, 0.05 * wanted);
    EXPECT_LT(wrong, 0.08 * wanted) << "pixels drawn where the CPU puts nothing, or the reverse";
  }
  // The bent forearm stands up above the elbow: the GPU drew it there.
  const engine::PixelImage bent = draw();
  const test::Ink ink = test::inkOf(bent, test::kSky);
  EXPECT_LT(ink.top, kHeight / 2 - 10) << "the forearm reaches up";

  strip->setEnabled(false);
  EXPECT_EQ(test::inkOf(draw(), test::kSky).count, 0) << "disabled";
  strip->setEnabled(true);
  strip->gameObject().setLayer(kArmsLayer);
  EXPECT_EQ(test::inkOf(draw(), test::kSky).count, 0) << "on a layer the camera does not draw";
  strip->gameObject().setLayer(0);
  EXPECT_GT(test::inkOf(draw(), test::kSky).count, 400) << "back on the camera's layer";
  EXPECT_TRUE(logged->errors().empty());
}

// The strip lying flat above the floor under a sun nearly overhead shades the floor below it,
// bent or straight, and casts nothing once castShadows is off.
TEST_F(SkinnedDraw, ItsShadowFollowsItsBonesAndGoesWithCastShadows) {
  renderer.reset();
  renderer = std::make_unique<engine::Renderer>(
      engine, engine::RenderSettings{.width = kWidth, .height = kHeight, .softwareShadows = true});
  box->gameObject().setActive(false);
  camera->transform().setPosition({0, 3, -4});
  camera->transform().setRotation(engine::lookRotation(Vec3{0, 0, 0.5f} - Vec3{0, 3, -4}));
  auto& sun = engine.scene()->createObject("Sun");
  sun.transform().setRotation(engine::lookRotation({0, -1, 0.05f}, engine::kUp));
  sun.addComponent<engine::DirectionalLight>();
  // Lying flat 1.5 m above the floor, out of the picture's top; the forearm over the centre.
  auto& arm = strip->transform().parent()->gameObject();
  arm.transform().setPosition({-1.5f, 4.0f, 0.5f});
  arm.transform().setEulerAngles({90, 0, 0});

  // The floor below the forearm (its shadow lies 0.2 m further along +z, down the sun's slant)
  // and beside the strip.
  const auto floorAt = [&](Vec3 world) {
    const Vec4 clip = renderer->viewProjection(*camera) * Vec4(world, 1.0f);
    const Vec2 ndc = Vec2(clip) / clip.w;
    const engine::PixelImage image = draw();
    return brightness(image.at(static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth),
                               static_cast<int>((0.5f - ndc.y * 0.5f) * kHeight)));
  };
  const Vec3 underForearm{0.25f, 0, 0.7f}, aside{0.25f, 0, -1.2f};
  const float shaded = floorAt(underForearm), lit = floorAt(aside);
  EXPECT_LT(shaded, 0.7f * lit) << "the forearm's shadow";

  // The forearm bent back over the upper arm: its shadow leaves the floor it shaded.
  lower->setLocalEulerAngles({0, 0, 170});
  EXPECT_GT(floorAt(underForearm), 0.9f * lit) << "the shadow moved with the bone";
  lower->setLocalEulerAngles({0, 0, 0});
  EXPECT_LT(floorAt(underForearm), 0.7f * lit);

  strip->castShadows = false;
  EXPECT_GT(floorAt(underForearm), 0.9f * lit) << "castShadows off";
  EXPECT_TRUE(logged->errors().empty());
}

}  // namespace
