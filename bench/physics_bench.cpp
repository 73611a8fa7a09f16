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
#include "engine/physics/BulletMath.h"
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
  for (int i = 1; i <= 4; ++i)
    addBox(s, {6, 0.125f * static_cast<float>(i), 5.0f + static_cast<float>(i)},
           {4, 0.25f * static_cast<float>(i), 1});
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

// The laps both walkers walk, restarted at the same point each time: up the four steps, then
// up the ramp, at 3 m/s under gravity. Both walkers climb both (the benchmarks report the height
// each lap ends at).
struct Lap {
  Vec3 start;  // feet
  int frames;
};
constexpr Lap kLaps[] = {{{6, 0.02f, 3.5f}, 120}, {{0, 0.02f, 4}, 150}};
constexpr Vec3 kWalk{0, 0, 3.0f * kDt};

// Walks lap after lap, calling `restart(lap)` at each lap's start and `frame(fall)` every frame;
// reports the height the laps end at.
template <class Restart, class Frame, class Feet>
void walkLaps(benchmark::State& state, Restart restart, Frame frame, Feet feet) {
  int lap = -1, left = 0;
  double endHeights[2] = {0, 0};
  int64_t ends[2] = {0, 0};
  for (auto _ : state) {
    if (left == 0) {
      state.PauseTiming();
      if (lap >= 0) {
        endHeights[lap] += feet();
        ++ends[lap];
      }
      lap = (lap + 1) % 2;
      restart(kLaps[lap]);
      left = kLaps[lap].frames;
      state.ResumeTiming();
    }
    frame();
    --left;
  }
  for (int i = 0; i < 2; ++i)
    state.counters[i == 0 ? "steps_end_y" : "ramp_end_y"] =
        ends[i] > 0 ? endHeights[i] / static_cast<double>(ends[i]) : 0;
}

// arg 0: the move alone; arg 1: the move and the world's step (the frame's physics step, which
// pays for the pairs the walker makes in the world).
void BM_CapsuleMover(benchmark::State& state) {
  Level level;
  const bool withStep = state.range(0) != 0;
  engine::CharacterControl& mover = *level.mover;
  float fall = 0;
  int flags = 0;
  int64_t sweeps = 0;
  walkLaps(
      state,
      [&](const Lap& lap) {
        mover.transform().setPosition(lap.start);
        fall = 0;
        flags = mover.Move({0, -0.01f, 0});
      },
      [&] {
        fall = (flags & engine::kCollidedBelow) ? -1.0f : fall - 9.81f * kDt;
        flags = mover.Move(kWalk + Vec3{0, fall * kDt, 0});
        sweeps += mover.lastMoveSweeps();
        if (withStep) level.engine.step();
      },
      [&] { return mover.transform().position().y; });
  state.counters["sweeps/move"] =
      static_cast<double>(sweeps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CapsuleMover)->Arg(0)->Arg(1);
BENCHMARK(BM_CapsuleMover)->Name("Fixed/Mover")->Arg(0)->Iterations(1000);
BENCHMARK(BM_CapsuleMover)->Name("Fixed/Mover")->Arg(0)->Iterations(2000);
BENCHMARK(BM_CapsuleMover)->Name("Fixed/Mover")->Arg(1)->Iterations(1000);
BENCHMARK(BM_CapsuleMover)->Name("Fixed/Mover")->Arg(1)->Iterations(2000);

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

// The peer: Bullet's kinematic character controller in the same world, same capsule (upright),
// same laps, same frames.
void BM_BulletKinematicController(benchmark::State& state) {
  Level level;
  const bool withStep = state.range(0) != 0;
  level.mover->setEnabled(false);
  level.physics.sync();
  btDiscreteDynamicsWorld& world = level.physics.bullet();
  btGhostPairCallback ghostPairs;
  world.getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
  btCapsuleShape capsule(0.5f, 1.0f);
  btPairCachingGhostObject ghost;
  ghost.setCollisionShape(&capsule);
  ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
  // The ghost finds what it touches through its broadphase pairs, which the world keeps from
  // movers: it goes in a group of its own.
  world.addCollisionObject(&ghost, btBroadphaseProxy::DebrisFilter,
                           btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
  btKinematicCharacterController controller(&ghost, &capsule, 0.3f, btVector3(0, 1, 0));
  // The controller turns its ghost to its own idea of up when made; the capsule stands upright.
  ghost.getWorldTransform().setRotation(btQuaternion::getIdentity());
  controller.setGravity(btVector3(0, -9.81f, 0));
  controller.setMaxSlope(btRadians(45));
  controller.setWalkDirection(engine::bt::vec(kWalk));
  walkLaps(
      state,
      [&](const Lap& lap) {
        controller.reset(&world);
        controller.warp(engine::bt::vec(lap.start + Vec3{0, 1, 0}));
        controller.setWalkDirection(btVector3(0, 0, 0));
        controller.preStep(&world);
        controller.playerStep(&world, kDt);
        controller.setWalkDirection(engine::bt::vec(kWalk));
      },
      [&] {
        controller.preStep(&world);
        controller.playerStep(&world, kDt);
        if (withStep) level.engine.step();
      },
      [&] { return ghost.getWorldTransform().getOrigin().y() - 1.0f; });
  world.removeCollisionObject(&ghost);
  world.getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
}
BENCHMARK(BM_BulletKinematicController)->Arg(0)->Arg(1);
BENCHMARK(BM_BulletKinematicController)->Name("Fixed/Peer")->Arg(0)->Iterations(1000);
BENCHMARK(BM_BulletKinematicController)->Name("Fixed/Peer")->Arg(0)->Iterations(2000);
BENCHMARK(BM_BulletKinematicController)->Name("Fixed/Peer")->Arg(1)->Iterations(1000);
BENCHMARK(BM_BulletKinematicController)->Name("Fixed/Peer")->Arg(1)->Iterations(2000);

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
