#pragma once
// A running engine with a small headless renderer (the test is skipped on a machine without
// headless GL) and a scene: a camera at eye height 1 m, 5 m behind the origin, looking along +z
// at a red 1 m box standing on a grey floor, against a blue sky. Helpers read the picture.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/GlContext.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "support/EngineFixture.h"

namespace test {

inline constexpr engine::Rgba kSky{0.1f, 0.2f, 0.6f, 1.0f};

inline bool near(engine::Rgba a, engine::Rgba b, float tolerance = 2.5f / 255.0f) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}
inline bool reddish(engine::Rgba c) {
  return c.r > 0.4f && c.g < 0.1f && c.b < 0.1f;
}
inline bool greenish(engine::Rgba c) {
  return c.g > 0.4f && c.r < 0.1f && c.b < 0.1f;
}

class RenderFixture : public EngineFixture {
 protected:
  static constexpr int kWidth = 160, kHeight = 90;
  static constexpr int kArmsLayer = 6;

  std::unique_ptr<engine::Renderer> renderer;
  engine::Camera* camera = nullptr;
  engine::MeshRenderer* box = nullptr;

  void SetUp() override {
    try {
      renderer = std::make_unique<engine::Renderer>(
          engine, engine::RenderSettings{.width = kWidth, .height = kHeight});
    } catch (const engine::NoHeadlessGlError& e) {
      // Only a machine without headless GL is a reason to skip; any other refusal is a fault.
      GTEST_SKIP() << e.what();
    }
    load([this](engine::Scene& s) {
      auto& eye = s.createObject("Camera");
      eye.transform().setPosition({0, 1, -5});
      camera = &eye.addComponent<engine::Camera>();
      camera->backgroundColor = kSky;
      camera->cullingMask &= ~engine::layerBit(kArmsLayer);
      mesh(s, "Floor", engine::PrimitiveType::Plane, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}).size = {
          20, 0, 20};
      box = &mesh(s, "Box", engine::PrimitiveType::Box, {0, 1, 0}, {1, 0, 0, 1});
    });
  }
  void TearDown() override {
    EngineFixture::TearDown();
    renderer.reset();
  }

  static engine::MeshRenderer& mesh(engine::Scene& s, const char* name,
                                    engine::PrimitiveType primitive, engine::Vec3 position,
                                    engine::Rgba color) {
    auto& o = s.createObject(name);
    o.transform().setPosition(position);
    auto& m = o.addComponent<engine::MeshRenderer>();
    m.primitive = primitive;
    m.color = color;
    return m;
  }

  // A particle system at `position` whose particles stay where they are emitted (a point, no
  // speed), `size` m wide, living `lifetime` s, 200 a second; emitting from now on. Needs a
  // ParticleSimulator to run.
  engine::ParticleSystem& stillParticles(const char* name, engine::Vec3 position, float size,
                                         engine::Rgba color, float lifetime = 10.0f) {
    auto& emitter = engine.scene()->createObject(name);
    emitter.transform().setPosition(position);
    auto& particles = emitter.addComponent<engine::ParticleSystem>();
    particles.shape = engine::EmitterShape::Point;
    particles.startSpeed = 0;
    particles.startSize = size;
    particles.startLifetime = lifetime;
    particles.emissionRate = 200;
    particles.startColor = color;
    particles.onCreate();
    return particles;
  }

  engine::PixelImage draw() {
    frames(1);
    return renderer->readPixels();
  }
};

// Pixels of `image` that are not `background`, and the box around them (rows from the top).
struct Ink {
  int count = 0;
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
// The pixels for which `isInk(colour)` holds, and the box around them.
template <class IsInk>
Ink inkWhere(const engine::PixelImage& image, IsInk isInk) {
  Ink ink;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (isInk(image.at(x, y))) {
        ++ink.count;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}
inline Ink inkOf(const engine::PixelImage& image, engine::Rgba background,
                 float tolerance = 8.0f / 255.0f) {
  return inkWhere(image, [&](engine::Rgba c) { return !near(c, background, tolerance); });
}

}  // namespace test
