// The player controller's per-frame cost while walking on a floor, next to the capsule mover's
// own cost in the same run, so the controller's share shows: a whole frame with the controller,
// the same frame without it, and one capsule move alone.

#include <benchmark/benchmark.h>

#include "controls/First_Person_Controller_Manager.h"
#include "engine/loop/Engine.h"
#include "engine/physics/CharacterControl.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "player/PlayerController.h"
#include "shell/ScriptManager.h"

namespace {

using engine::Vec3;

struct Walk {
  engine::Engine engine{{.fixedStep = 1.0 / 60}};
  engine::PhysicsWorld physics{engine};
  engine::CharacterControl* capsule = nullptr;

  explicit Walk(bool withController) {
    engine.loadScene("bench", [&](engine::Scene& s) {
      auto& floor = s.createObject("Floor");
      floor.transform().setPosition({0, -0.5f, 0});
      floor.addComponent<engine::BoxCollider>().size = {1000, 1, 1000};
      auto& systems = s.createObject("Systems");
      systems.addComponent<Umbral::Systems::ScriptManager>();
      systems.addComponent<First_Person_Controller_Manager>().currentDeviceType =
          First_Person_Controller_Manager::DeviceType::PC;
      auto& player = s.createObject("Player");
      player.transform().setPosition({0, 1.02f, 0});
      capsule = &player.addComponent<engine::CharacterControl>();
      capsule->setRadius(0.3f);
      if (withController) player.addComponent<PlayerController>().slidingMask = engine::kAllLayers;
    });
    engine.input().keyDown(engine::Key::W);
    engine.runFrames(60);
  }
};

// The player turns round every 10 s, so it stays on the floor however long the run.
void turnEveryTenSeconds(Walk& walk, int64_t i) {
  if (i % 600 == 0)
    walk.capsule->transform().setEulerAngles({0, (i / 600) % 2 == 0 ? 180.0f : 0.0f, 0});
}

void BM_FrameWalkingWithTheController(benchmark::State& state) {
  Walk walk(true);
  int64_t i = 0, sweeps = 0, grounded = 0;
  for (auto _ : state) {
    turnEveryTenSeconds(walk, i++);
    walk.engine.step();
    sweeps += walk.capsule->lastMoveSweeps();
    grounded += walk.capsule->isGrounded();
  }
  state.counters["sweeps/move"] = static_cast<double>(sweeps) / static_cast<double>(i);
  state.counters["grounded"] = static_cast<double>(grounded) / static_cast<double>(i);
}
BENCHMARK(BM_FrameWalkingWithTheController);

void BM_FrameWithoutTheController(benchmark::State& state) {
  Walk walk(false);
  int64_t i = 0;
  for (auto _ : state) {
    turnEveryTenSeconds(walk, i++);
    walk.engine.step();
  }
}
BENCHMARK(BM_FrameWithoutTheController);

void BM_CapsuleMoveAlone(benchmark::State& state) {
  Walk walk(false);
  // The controller's walking move: 3 m/s forward with its downward anti-bump part.
  // Back and forth every 10 s, so it stays on the floor however long the run.
  const Vec3 move = Vec3{0, -0.75f * 3 - 19.62f / 60, 3} / 60.0f;
  int64_t i = 0, sweeps = 0;
  for (auto _ : state) {
    const float way = (i++ / 600) % 2 == 0 ? 1.0f : -1.0f;
    walk.capsule->Move({0, move.y, move.z * way});
    sweeps += walk.capsule->lastMoveSweeps();
  }
  state.counters["sweeps/move"] = static_cast<double>(sweeps) / static_cast<double>(i);
}
BENCHMARK(BM_CapsuleMoveAlone);

}  // namespace

BENCHMARK_MAIN();
