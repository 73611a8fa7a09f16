// The player controller's per-frame cost while walking on a floor, next to the capsule mover's
// own cost in the same run, so the controller's share shows: a whole frame with the controller,
// the same frame without it, and one capsule move alone. Then the whole rig of
// assets/scenes/player-rig.json with every subsystem (controller, footsteps, kickback
// stabilisers, the bob clips on their players, audio on the loopback mixer), walking and
// falling.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "controls/First_Person_Controller_Manager.h"
#include "engine/loop/Engine.h"
#include "engine/physics/CharacterControl.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/runtime/Subsystems.h"
#include "engine/scene/SceneLoader.h"
#include "player/PlayerController.h"
#include "shell/ScriptManager.h"
#include "support/BodyRig.h"
#include "support/ProjectAssets.h"

namespace {

using engine::Vec3;

// A 1,000 m floor, the script manager and the device selector in the PC configuration.
void addFloorAndSystems(engine::Scene& s) {
  auto& floor = s.createObject("Floor");
  floor.transform().setPosition({0, -0.5f, 0});
  floor.addComponent<engine::BoxCollider>().size = {1000, 1, 1000};
  auto& systems = s.createObject("Systems");
  systems.addComponent<Umbral::Systems::ScriptManager>();
  systems.addComponent<First_Person_Controller_Manager>().currentDeviceType =
      First_Person_Controller_Manager::DeviceType::PC;
}

struct Walk {
  engine::Engine engine{{.fixedStep = 1.0 / 60}};
  engine::PhysicsWorld physics{engine};
  engine::CharacterControl* capsule = nullptr;

  explicit Walk(bool withController) {
    engine.loadScene("bench", [&](engine::Scene& s) {
      addFloorAndSystems(s);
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
// For instruction counts (tools/count-instructions.sh ... CapsuleMove 0 600 1200).
BENCHMARK(BM_CapsuleMoveAlone)->Name("Fixed/CapsuleMove")->Arg(0)->Iterations(600);
BENCHMARK(BM_CapsuleMoveAlone)->Name("Fixed/CapsuleMove")->Arg(0)->Iterations(1200);

// The rig as the game plays it, in its Mobile configuration.
struct Rig {
  engine::Engine engine{{.fixedStep = 1.0 / 60}};
  engine::Subsystems systems{engine, {.audio = {.backend = engine::AudioBackend::Loopback}}};
  PlayerController* player = nullptr;

  Rig() {
    engine::loadSceneFile(engine, test::assetsRoot() / "scenes" / "player-rig.json",
                          std::make_shared<engine::AssetDatabase>(test::assetsRoot()));
    player = &PlayerController::Instance();
  }
};

// Walking: the joystick forward for 5 s, back for 5 s, so the walk stays on the floor between
// the start and the slope; footsteps every half second, the walk bob.
void BM_RigFrameWalking(benchmark::State& state) {
  Rig rig;
  rig.engine.input().touchBegan(0, {200, 320});
  rig.engine.runFrames(60);
  int64_t i = 0;
  for (auto _ : state) {
    if (i++ % 300 == 0)
      rig.engine.input().touchMoved(0, {200, (i / 300) % 2 == 0 ? 320.0f : 80.0f});
    rig.engine.step();
  }
}
BENCHMARK(BM_RigFrameWalking);
BENCHMARK(BM_RigFrameWalking)->Name("Fixed/RigWalking")->Arg(0)->Iterations(600);
BENCHMARK(BM_RigFrameWalking)->Name("Fixed/RigWalking")->Arg(0)->Iterations(1200);

// Airborne: put 500 m up every 4 s and falling: fall tracking, the idle bob, one sweep a move.
void BM_RigFrameAirborne(benchmark::State& state) {
  Rig rig;
  rig.engine.runFrames(60);
  int64_t i = 0;
  for (auto _ : state) {
    if (i++ % 240 == 0) rig.player->transform().setPosition({0, 500, 0});
    rig.engine.step();
  }
  state.counters["grounded"] = rig.player->motionState().isGrounded;
}
BENCHMARK(BM_RigFrameAirborne);
BENCHMARK(BM_RigFrameAirborne)->Name("Fixed/RigAirborne")->Arg(0)->Iterations(600);
BENCHMARK(BM_RigFrameAirborne)->Name("Fixed/RigAirborne")->Arg(0)->Iterations(1200);

// Wading: the joystick forward across the pool, put back at its edge every 1.5 s: the slower
// walk, water steps every 0.6 s, the foam following on the surface and emitting.
void BM_RigFrameWading(benchmark::State& state) {
  Rig rig;
  rig.engine.input().touchBegan(0, {200, 320});
  int64_t i = 0;
  auto frame = [&] {
    if (i++ % 90 == 0) rig.player->transform().setPosition({-10, 1.02f, 8});
    rig.engine.step();
  };
  for (int k = 0; k < 120; ++k)
    frame();
  for (auto _ : state)
    frame();
}
BENCHMARK(BM_RigFrameWading);
BENCHMARK(BM_RigFrameWading)->Name("Fixed/RigWading")->Arg(0)->Iterations(600);
BENCHMARK(BM_RigFrameWading)->Name("Fixed/RigWading")->Arg(0)->Iterations(1200);

// Climbing: on the block's ladder, up for a second and down for a second.
void BM_RigFrameClimbing(benchmark::State& state) {
  Rig rig;
  rig.player->transform().setPosition({10, 3.02f, -2.5f});
  rig.engine.runFrames(4);
  rig.player->movementState = PlayerController::MovementState::Ladder;
  rig.player->SetOnLadder(true);
  int64_t i = 0;
  for (auto _ : state) {
    if (i++ % 60 == 0)
      rig.engine.input().setAxisOverride("Vertical", (i / 60) % 2 == 0 ? 1.0f : -1.0f);
    rig.engine.step();
  }
  state.counters["on_ladder"] = rig.player->OnLadder();
}
BENCHMARK(BM_RigFrameClimbing);
BENCHMARK(BM_RigFrameClimbing)->Name("Fixed/RigClimbing")->Arg(0)->Iterations(600);
BENCHMARK(BM_RigFrameClimbing)->Name("Fixed/RigClimbing")->Arg(0)->Iterations(1200);

// A crowd of player rigs walking forward in the PC configuration, on a grid: spread (5 m apart)
// or touching (0.6 m apart, capsules of radius 0.3, all walking the same way so they stay in
// contact). Turning round every 10 s keeps them on the floor. Reported per rig per frame.
struct Crowd {
  engine::Engine engine{{.fixedStep = 1.0 / 60}};
  engine::PhysicsWorld physics{engine};
  std::vector<engine::CharacterControl*> rigs;

  Crowd(int count, bool touching) {
    engine.loadScene("crowd", [&](engine::Scene& s) {
      addFloorAndSystems(s);
      const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
      const float spacing = touching ? 0.6f : 5.0f;
      for (int i = 0; i < count; ++i) {
        auto& player = s.createObject("Player");
        player.transform().setPosition({static_cast<float>(i % side) * spacing, 1.02f,
                                        static_cast<float>(i / side) * spacing});
        auto& capsule = player.addComponent<engine::CharacterControl>();
        capsule.setRadius(0.3f);
        player.addComponent<PlayerController>().slidingMask = engine::kAllLayers;
        rigs.push_back(&capsule);
      }
    });
    engine.input().keyDown(engine::Key::W);
    engine.runFrames(60);
  }
  void turnEveryTenSeconds(int64_t i) {
    if (i % 600 != 0) return;
    for (engine::CharacterControl* rig : rigs)
      rig->transform().setEulerAngles({0, (i / 600) % 2 == 0 ? 180.0f : 0.0f, 0});
  }
};

void BM_Crowd(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)), state.range(1) != 0);
  int64_t i = 0, sweeps = 0;
  for (auto _ : state) {
    crowd.turnEveryTenSeconds(i++);
    crowd.engine.step();
    for (engine::CharacterControl* rig : crowd.rigs)
      sweeps += rig->lastMoveSweeps();
  }
  const double moves = static_cast<double>(i) * static_cast<double>(crowd.rigs.size());
  state.counters["sweeps/move"] = static_cast<double>(sweeps) / moves;
  state.counters["per_rig"] = benchmark::Counter(
      static_cast<double>(crowd.rigs.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Crowd)->ArgsProduct({{1, 10, 100, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);
// For instruction counts (tools/count-instructions.sh ... Crowd 1000/1 200 400).
BENCHMARK(BM_Crowd)
    ->Name("Fixed/Crowd")
    ->ArgsProduct({{1, 10, 100, 1000}, {0, 1}})
    ->Iterations(200);
BENCHMARK(BM_Crowd)
    ->Name("Fixed/Crowd")
    ->ArgsProduct({{1, 10, 100, 1000}, {0, 1}})
    ->Iterations(400);

// The visible body (tests/support/BodyRig.h): a frame of the small rig walking and turning with
// the body animator (angled mode, two spine bones bent), and with a skinned mesh over the
// ragdoll's bones too, next to the same frame without the body animator. Then skinning alone:
// a mesh of N vertices over 16 bones, two bones a vertex.
struct Body {
  engine::Engine engine{{.fixedStep = 1.0 / 60}};
  engine::Subsystems systems{engine, {.audio = {.backend = engine::AudioBackend::Loopback}}};

  explicit Body(int variant) {
    test::BodyRig rig;
    rig.body = variant > 0;
    rig.skin = variant > 1;
    rig.bodyFields = R"("AdjustSmooth": 10, "TurnSmooth": 10, "angledBody": true,
        "minAngleBody": -30, "maxAngleBody": 30, "minBodyMaxDeadzone": -60,
        "maxBodyMaxDeadzone": 60, "spineMaxRotation": [-70, 70], "rotateBodySpeed": 4,
        "SpineBones": [{"Bone": "Player/Body/Model/Hips/Spine", "WeightMin": 0.2, "WeightMax": 0.6},
                       {"Bone": "Player/Body/Model/Hips/Spine/Head", "WeightMin": 0.1, "WeightMax": 0.3}])";
    engine::loadSceneJson(engine, engine::parseSceneText(test::bodyRigText(rig), "body.json"),
                          "body.json", std::make_shared<engine::AssetDatabase>(test::assetsRoot()));
    engine.runFrames(60);
  }
  // Walks forward and back 2 s each way, turning the view a little every frame.
  void step(int64_t i) {
    engine::Input& in = engine.input();
    in.setAxisOverride("Vertical", (i / 120) % 2 ? -1.0f : 1.0f);
    in.mouseMoved({(i / 30) % 2 ? 20.0f : -20.0f, 0});
    engine.step();
  }
};

void BM_BodyFrame(benchmark::State& state) {
  Body body(static_cast<int>(state.range(0)));
  int64_t i = 0;
  for (auto _ : state)
    body.step(i++);
}
// 0: no body animator, 1: the body animator, 2: and a skinned mesh.
BENCHMARK(BM_BodyFrame)->DenseRange(0, 2);
BENCHMARK(BM_BodyFrame)->Name("Fixed/BodyFrame")->DenseRange(0, 2)->Iterations(600);
BENCHMARK(BM_BodyFrame)->Name("Fixed/BodyFrame")->DenseRange(0, 2)->Iterations(1200);

void BM_Skinning(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<engine::Vec3> bind(n), out(n);
  std::vector<int32_t> bones(4 * n);
  std::vector<engine::Vec4> weights(n, {0.7f, 0.3f, 0, 0});
  std::vector<engine::Mat4> matrices(16);
  for (size_t i = 0; i < 16; ++i)
    matrices[i] =
        engine::trs({0, 0.1f * static_cast<float>(i), 0},
                    engine::quatFromEuler({0, 5.0f * static_cast<float>(i), 0}), {1, 1, 1});
  for (size_t v = 0; v < n; ++v) {
    bind[v] = {std::sin(static_cast<float>(v)), 0.001f * static_cast<float>(v), 0.5f};
    bones[4 * v] = static_cast<int32_t>(v % 16);
    bones[4 * v + 1] = static_cast<int32_t>((v + 1) % 16);
  }
  for (auto _ : state) {
    engine::skinVertices(bind, bones, weights, matrices, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["per_vertex"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_Skinning)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Skinning)->Name("Fixed/Skinning")->Arg(1000)->Iterations(200);
BENCHMARK(BM_Skinning)->Name("Fixed/Skinning")->Arg(1000)->Iterations(400);

}  // namespace

BENCHMARK_MAIN();
