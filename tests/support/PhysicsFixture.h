#pragma once
// A running engine with a physics world, and builders for the small levels physics tests use.

#include <memory>

#include "engine/physics/CharacterControl.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "support/EngineFixture.h"

namespace test {

class PhysicsFixture : public EngineFixture {
 protected:
  std::unique_ptr<engine::PhysicsWorld> physics;

  void SetUp() override {
    physics = std::make_unique<engine::PhysicsWorld>(engine);
    emptyScene();
  }
  void TearDown() override {
    engine.unloadScene();
    physics.reset();
  }

  engine::Scene& scene() { return *engine.scene(); }

  // A static box whose centre is at `position`, turned by Euler angles (degrees).
  engine::BoxCollider& box(const char* name, engine::Vec3 position, engine::Vec3 size,
                           engine::Vec3 euler = {0, 0, 0}) {
    auto& o = scene().createObject(name);
    o.transform().setPosition(position);
    o.transform().setEulerAngles(euler);
    auto& b = o.addComponent<engine::BoxCollider>();
    b.size = size;
    return b;
  }
  // A floor whose top is at y = 0.
  engine::BoxCollider& floor(float extent = 40) {
    return box("Floor", {0, -0.5f, 0}, {extent, 1, extent});
  }
  // A capsule of height 2 and radius 0.5 whose bottom is at `feet`.
  engine::CharacterControl& capsule(engine::Vec3 feet) {
    auto& o = scene().createObject("Player");
    o.transform().setPosition(feet);
    auto& c = o.addComponent<engine::CharacterControl>();
    c.setCenter({0, 1, 0});
    return c;
  }
  engine::Vec3 feet(const engine::CharacterControl& c) { return c.transform().position(); }
};

}  // namespace test
