/*
 * Draws a scene that mixes primitive shapes, a custom mesh, a skinned arm, terrain, text,
 * particles and on-screen widgets, and checks that its frames make no heap allocation once warm.
 * The fixture attaches particles, skinning and a small renderer to the engine, and skips the test
 * where no headless GL context can be made. The scene is built once, and a lambda then moves the
 * camera, elbow, finger and score before each step. It runs first as a warm-up and then under the
 * counter, with the frame numbers carrying on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "alloc/AllocationCounter.h"
#include "engine/assets/Texture.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/particles/ParticleSimulator.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/GlContext.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Skinning.h"
#include "engine/render/TextMesh.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFixture.h"

namespace {

using engine::PrimitiveType;
using engine::Vec2;

class RenderFrameAllocation : public test::UiFixture {
 protected:
  engine::ParticleSimulator particles{engine};
  engine::SkinningSystem skinning{engine};
  // Made in SetUp and not as a plain member, because its constructor may throw and only there can
  // the test be skipped.
  std::unique_ptr<engine::Renderer> renderer;

  void SetUp() override {
    try {
      renderer = std::make_unique<engine::Renderer>(
          engine, engine::RenderSettings{.width = 320, .height = 180});
    } catch (const engine::NoHeadlessGlError& e) {
      GTEST_SKIP() << e.what();
    }
  }
  // The base fixture is torn down while the renderer still exists. This also runs after a skip in
  // SetUp, when the pointer is null and the reset does nothing.
  void TearDown() override {
    UiFixture::TearDown();
    renderer.reset();
  }
};

// Returns the new component so that the caller can go on to set what only some shapes need, such
// as a plane's size or a mesh's vertices.
engine::MeshRenderer& shape(engine::Scene& s, const char* name, PrimitiveType primitive,
                            engine::Vec3 at, engine::Rgba color) {
  auto& o = s.createObject(name);
  o.transform().setPosition(at);
  auto& m = o.addComponent<engine::MeshRenderer>();
  m.primitive = primitive;
  m.color = color;
  return m;
}

// A frame of the game's kind: a camera walking past lit shapes, a triangle mesh, a skinned
// mesh bending, water, a sign, a terrain, sparks, and the on-screen controls with a finger
// circling on the stick.
TEST_F(RenderFrameAllocation, FramesOfASceneWithEverythingDrawnAllocateNothing) {
  engine::GameObject* eye = nullptr;
  engine::Label* score = nullptr;
  engine::Transform* elbow = nullptr;
  load([&](engine::Scene& s) {
    eye = &s.createObject("Camera");
    eye->transform().setPosition({0, 1.5f, -6});
    eye->addComponent<engine::Camera>();
    shape(s, "Floor", PrimitiveType::Plane, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}).size = {30, 0, 30};
    shape(s, "Crate", PrimitiveType::Box, {1, 0.5f, 0}, {0.7f, 0.4f, 0.2f, 1});
    shape(s, "Ball", PrimitiveType::Sphere, {-1, 0.5f, 1}, {0.2f, 0.6f, 0.9f, 1});
    shape(s, "Pillar", PrimitiveType::Capsule, {-2, 1, 2}, {0.9f, 0.9f, 0.9f, 1});
    auto& ramp = shape(s, "Ramp", PrimitiveType::Mesh, {2, 0, 2}, {0.6f, 0.6f, 0.3f, 1});
    ramp.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    ramp.indices = {0, 1, 2, 0, 2, 3};
    // The only shape here with an alpha below 1.
    shape(s, "Water", PrimitiveType::Plane, {0, 0.2f, 3}, {0.2f, 0.4f, 0.9f, 0.5f}).size = {4, 0,
                                                                                            4};
    auto& arm = s.createObject("Arm");
    arm.transform().setPosition({-1, 1, -2});
    auto& forearm = s.createObject("Forearm", &arm);
    forearm.transform().setLocalPosition({1, 0, 0});
    elbow = &forearm.transform();
    auto& skin = s.createObject("Skin", &arm).addComponent<engine::SkinnedMeshRenderer>();
    // The order matters: boneIndices below refer to positions in this list, 0 for the arm and 1
    // for the forearm.
    skin.bones = {&arm.transform(), elbow};
    // Three pairs of vertices at x 0, 1 and 2. The middle pair lies at the elbow, since the
    // forearm sits 1 along x from the arm.
    skin.vertices = {{0, 0, 0}, {0, 0.2f, 0}, {1, 0, 0}, {1, 0.2f, 0}, {2, 0, 0}, {2, 0.2f, 0}};
    skin.indices = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3};
    // Four entries for each of the six vertices, 24 in all. The first pair follows bone 0 and the
    // last pair bone 1, while the middle pair names both and weighs them equally, so the strip
    // bends there.
    skin.boneIndices = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    skin.boneWeights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0},
                        {1, 1, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    // Comes after the bones and vertices are set and before play() first turns the elbow, so the
    // arm is bound straight.
    skin.rebind();
    auto& ground = s.createObject("Ground");
    ground.transform().setPosition({-4, 0.01f, 4});
    auto& field = ground.addComponent<engine::HeightfieldCollider>();
    field.columns = field.rows = 3;
    // Nine heights for the 3 by 3 grid, with only the middle one raised.
    field.heights = {0, 0, 0, 0, 0.5f, 0, 0, 0, 0};
    auto texture = std::make_shared<engine::Texture>();
    texture->width = texture->height = 1;
    texture->pixels = {90, 140, 60, 255};
    auto& terrain = ground.addComponent<engine::Terrain>();
    terrain.alphamapWidth = 2;
    // The two layers' weights add up to 1 in each of the two alphamap cells: 1 + 0 and 0.2 + 0.8.
    // The second layer has no texture, so that case is drawn as well.
    terrain.layers = {{texture, {2, 2}, {1, 0.2f}}, {nullptr, {2, 2}, {0, 0.8f}}};
    auto& sign = s.createObject("Sign");
    sign.transform().setPosition({0, 2, 4});
    sign.addComponent<engine::TextMesh>().text = "EXIT\nthis way";
    auto& sparks = s.createObject("Sparks").addComponent<engine::ParticleSystem>();
    sparks.emissionRate = 50;
    sparks.startLifetime = 1;
    sparks.startSize = 0.2f;

    // Layout units are four to an input pixel here, so the stick is 50 pixels wide and a finger
    // circling 20 pixels from its centre stays within its 25-pixel half-width.
    auto& stick = widget(s, "Joystick", {200, 200}, {200, 200});
    stick.gameObject().addComponent<engine::Image>().color = {1, 1, 1, 0.4f};
    stick.gameObject().addComponent<engine::Joystick>();
    auto& jump = widget(s, "Jump", {1100, 150}, {120, 120});
    jump.gameObject().addComponent<engine::Image>();
    jump.gameObject().addComponent<engine::Button>();
    auto& caption = widget(s, "Caption", {640, 680}, {400, 60});
    caption.pointerTarget = false;
    score = &caption.gameObject().addComponent<engine::Label>();
    score->text = "Score 0";
  });

  // The score's text is changed within its capacity, as a game updating a counter would.
  score->text.reserve(32);
  auto play = [&](int from, int count) {
    for (int f = from; f < from + count; ++f) {
      const float a = static_cast<float>(f) * 0.1f;
      // input() is 320 x 180 here: the stick's centre is at (50, 50) pixels.
      input().touchMoved(0, Vec2(50, 50) + 20.0f * Vec2(std::cos(a), std::sin(a)));
      eye->transform().setPosition({std::sin(a) * 2.0f, 1.5f, -6});
      elbow->setLocalEulerAngles({0, 0, 45.0f * std::sin(a)});
      score->text = "Score ";
      // Adds one digit, so the text keeps its length of 7 and fits the reserved 32: frame 61 gives
      // "Score 1".
      score->text += static_cast<char>('0' + f % 10);
      engine.step();
    }
  };
  // The finger has to be down on the stick before play() starts to move it.
  input().touchBegan(0, {50, 50});
  play(1, 60);  // warm up: buffers, shader variants and the glyph atlas are made here

  // Mesa's drivers are libraries with this name ending, and what they allocate is not the engine's
  // doing.
  test::ignoreAllocationsFrom("_dri.so");
  test::AllocationCounter counter;
  // Carries on from frame 60, so the finger, camera and elbow move on without a jump.
  play(61, 120);
  EXPECT_EQ(counter.count(), 0u);
  EXPECT_GT(engine.scene()->componentSet<engine::ParticleSystem>()[0]->particleCount(), 10)
      << "sparks are out";
}

}  // namespace
