// The capsule mover against Bullet's own kinematic character controller on the same level
// (a floor, 1,000 static boxes, a ramp and steps) along the same scripted path, plus the cost of
// the queries game components make every frame.

#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>

#include "engine/loop/Engine.h"
#include "engine/physics/CharacterControl.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using engine::Vec3;
constexpr float kDt = 1.0f / 60;

engine::BoxCollider& addBox(engine::Scene& s, Vec3 position, Vec3 size, Vec3 euler = {0, 0, 0}) {
  auto& o = s.createObject("box");
  o.transform().setPosition(position);
  o.transform().setEulerAngles(euler);
  auto& b = o.addComponent<engine::BoxCollider>();
  b.size = size;
  return b;
}

// The level: boxes on a 40 x 25 grid away from the path, a 30 degree ramp and four steps on it.
void buildLevel(engine::Scene& s) {
  addBox(s, {0, -0.5f, 0}, {400, 1, 400});
  for (int i = 0; i < 1000; ++i) {
    const float x = -100.0f + static_cast<float>(i % 40) * 5.0f;
    const float z = 20.0f + static_cast<float>(i / 40) * 5.0f;
    addBox(s, {x, 0.5f, z}, {1, 1, 1});
  }
  addBox(s, {0, 1.5f - 0.43f, 10}, {4, 1, 6}, {-30, 0, 0});
  for (int i = 0; i < 4; ++i)
    addBox(s, {6, 0.125f + 0.25f * static_cast<float>(i), 6.0f + static_cast<float>(i)},
           {4, 0.25f + 0.25f * static_cast<float>(i), 1});
}

// The path: a loop of 6 m radius over the ramp and the steps at walking speed.
Vec3 pathStep(int frame) {
  const float a = static_cast<float>(frame % 720) / 720.0f * 6.2831853f;
  return Vec3{std::cos(a), 0, std::sin(a)} * (3.0f * kDt);
}

struct Level {
  engine::Engine engine{{.fixedStep = kDt}};
  engine::PhysicsWorld physics{engine};
  engine::CharacterControl* mover = nullptr;
  Level() {
    engine.loadScene("bench", [&](engine::Scene& s) {
      buildLevel(s);
      auto& o = s.createObject("Player");
      o.transform().setPosition({0, 0.05f, 4});
      mover = &o.addComponent<engine::CharacterControl>();
      mover->setCenter({0, 1, 0});
    });
    engine.step();
  }
};

void BM_CapsuleMover(benchmark::State& state) {
  Level level;
  int frame = 0;
  float fall = 0;
  int64_t sweeps = 0;
  for (auto _ : state) {
    const Vec3 walk = pathStep(frame++);
    const int flags = level.mover->Move(walk + Vec3{0, fall * kDt, 0});
    fall = (flags & engine::kCollidedBelow) ? -1.0f : fall - 9.81f * kDt;
    sweeps += level.mover->lastMoveSweeps();
  }
  state.counters["sweeps/move"] =
      static_cast<double>(sweeps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CapsuleMover);

void BM_CapsuleMoverStandingStill(benchmark::State& state) {
  Level level;
  for (int i = 0; i < 10; ++i)
    level.mover->Move({0, -0.04f, 0});
  int64_t sweeps = 0;
  for (auto _ : state) {
    level.mover->Move({0, -0.04f, 0});
    sweeps += level.mover->lastMoveSweeps();
  }
  state.counters["sweeps/move"] =
      static_cast<double>(sweeps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CapsuleMoverStandingStill);

// The peer: Bullet's kinematic character controller in the same world, same capsule, same path.
void BM_BulletKinematicController(benchmark::State& state) {
  Level level;
  level.mover->setEnabled(false);
  level.physics.sync();
  btDiscreteDynamicsWorld& world = level.physics.bullet();
  btGhostPairCallback ghostPairs;
  world.getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
  btCapsuleShape capsule(0.5f, 1.0f);
  btPairCachingGhostObject ghost;
  ghost.setCollisionShape(&capsule);
  ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
  ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.05f, 4)));
  world.addCollisionObject(&ghost, btBroadphaseProxy::CharacterFilter,
                           btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
  btKinematicCharacterController controller(&ghost, &capsule, 0.3f, btVector3(0, 1, 0));
  controller.setGravity(btVector3(0, -9.81f, 0));
  controller.setMaxSlope(btRadians(45));
  int frame = 0;
  for (int i = 0; i < 10; ++i) {
    controller.preStep(&world);
    controller.playerStep(&world, kDt);
  }
  for (auto _ : state) {
    const Vec3 walk = pathStep(frame++);
    controller.setWalkDirection(btVector3(walk.x, 0, walk.z));
    controller.preStep(&world);
    controller.playerStep(&world, kDt);
  }
  world.removeCollisionObject(&ghost);
  world.getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
}
BENCHMARK(BM_BulletKinematicController);

void BM_Raycast(benchmark::State& state) {
  Level level;
  engine::RaycastHit hit;
  int i = 0;
  for (auto _ : state) {
    const float x = static_cast<float>(i++ % 100) - 50.0f;
    benchmark::DoNotOptimize(engine::physics::raycast({x, 5, 30}, {0, -1, 0}, hit, 10));
  }
}
BENCHMARK(BM_Raycast);

void BM_SphereCast(benchmark::State& state) {
  Level level;
  engine::RaycastHit hit;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        engine::physics::sphereCast({0, 0.05f, 4}, 0.5f, {0, 1, 0}, hit, 1.5f));
}
BENCHMARK(BM_SphereCast);

void BM_OverlapSphere(benchmark::State& state) {
  Level level;
  for (auto _ : state)
    benchmark::DoNotOptimize(engine::physics::checkSphere({0, 0, 4}, 0.3f));
}
BENCHMARK(BM_OverlapSphere);

}  // namespace

BENCHMARK_MAIN();
