// The whole game frame on the demo level while the scripted tour plays: every subsystem and
// every component, without rendering and with the renderer drawing 1280x720 in software (there
// is no GPU on the measuring machine, so the second is a floor, not a target).

#include <benchmark/benchmark.h>

#include <memory>

#include "camera/MouseLook.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Subsystems.h"
#include "engine/scene/InputScript.h"
#include "engine/scene/SceneLoader.h"
#include "support/ProjectAssets.h"

namespace {

struct Demo {
  engine::Engine engine{{.fixedStep = 1.0 / 60}};
  std::unique_ptr<engine::Subsystems> systems;
  std::shared_ptr<engine::AssetDatabase> assets =
      std::make_shared<engine::AssetDatabase>(test::assetsRoot());
  std::unique_ptr<engine::InputScript> tour;

  // Rendering with `samples` per pixel and a shadow map `shadowMapSize` texels wide.
  explicit Demo(bool render, int samples = 4, int shadowMapSize = 2048) {
    engine::SubsystemSettings settings{.audio = {.backend = engine::AudioBackend::Loopback}};
    if (render)
      // The same on a software rasteriser, which would otherwise draw cheaper frames.
      settings.render = engine::RenderSettings{.width = 1280,
                                               .height = 720,
                                               .samples = samples,
                                               .shadowMapSize = shadowMapSize,
                                               .softwareSamples = samples,
                                               .softwareShadows = shadowMapSize > 0,
                                               .softwareTrilinear = samples > 1};
    systems = std::make_unique<engine::Subsystems>(engine, settings);
    start();
  }
  ~Demo() {
    if (tour) engine.removeInputSource(*tour);
  }

  // Loads the level afresh and starts the tour from its beginning.
  void start() {
    if (tour) engine.removeInputSource(*tour);
    tour.reset();
    engine::loadSceneFile(engine, test::assetsRoot() / "scenes" / "demo.json", assets);
    tour = engine::InputScript::readFile(test::assetsRoot() / "scenes" / "demo-tour.json",
                                         *engine.scene(), assets);
    engine.addInputSource(*tour);
    startFrame = engine.time().frameCount();
  }

  int64_t startFrame = 0;
};

// The tour is about a minute long; the level starts again after 50 s of it, outside the timing.
void playTour(benchmark::State& state, bool render, int samples = 4, int shadowMapSize = 2048) {
  Demo demo(render, samples, shadowMapSize);
  for (auto _ : state) {
    if (demo.engine.time().frameCount() - demo.startFrame >= 50 * 60) {
      state.PauseTiming();
      demo.start();
      state.ResumeTiming();
    }
    demo.engine.step();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (const engine::Renderer* renderer = engine::Renderer::current())
    state.counters["shadowCasters"] = renderer->shadowCastersDrawn();
}

void BM_DemoFrameWithoutRendering(benchmark::State& state) {
  playTour(state, false);
}
BENCHMARK(BM_DemoFrameWithoutRendering)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
// For instruction counts (tools/count-instructions.sh ... DemoFrame 0 600 1200): the first 20 s
// of the tour, no restart inside.
BENCHMARK(BM_DemoFrameWithoutRendering)->Name("Fixed/DemoFrame")->Arg(0)->Iterations(600);
BENCHMARK(BM_DemoFrameWithoutRendering)->Name("Fixed/DemoFrame")->Arg(0)->Iterations(1200);

// A frame in which a finger drags on the on-screen joystick: the canvas finds what is under the
// finger for the drag, on top of the ordinary frame. The finger goes down before the timing and
// moves every frame, 20 px one way and back.
void BM_DemoFrameDraggingTheJoystick(benchmark::State& state) {
  Demo demo(false);
  demo.engine.removeInputSource(*demo.tour);
  demo.tour.reset();
  engine::Input& input = demo.engine.input();
  input.touchBegan(0, {160, 160});
  demo.engine.step();
  bool out = false;
  for (auto _ : state) {
    out = !out;
    input.touchMoved(0, {160, out ? 180.0f : 160.0f});
    demo.engine.step();
  }
}
BENCHMARK(BM_DemoFrameDraggingTheJoystick)->Unit(benchmark::kMicrosecond);
// tools/count-instructions.sh ... DemoDragFrame 0 600 1200
BENCHMARK(BM_DemoFrameDraggingTheJoystick)->Name("Fixed/DemoDragFrame")->Arg(0)->Iterations(600);
BENCHMARK(BM_DemoFrameDraggingTheJoystick)->Name("Fixed/DemoDragFrame")->Arg(0)->Iterations(1200);

// Arguments: samples per pixel, shadow-map texels a side (0: no shadows).
void BM_DemoFrameRendering1280x720(benchmark::State& state) {
  try {
    playTour(state, true, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  } catch (const engine::Error& e) {
    state.SkipWithError(e.what());
  }
}
// The software rasteriser draws on worker threads: wall time is the figure.
BENCHMARK(BM_DemoFrameRendering1280x720)
    ->ArgNames({"samples", "shadowMap"})
    ->Args({4, 2048})  // the picture a GPU draws
    ->Args({1, 1024})  // what a window on a software rasteriser draws
    ->Args({1, 0})     // the same without shadows
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// The player's skinned body in the picture: the demo at its start, the player standing and
// looking down at the body (its chest, legs and feet fill the lower half), drawn at 320x180
// with one sample, with and without the body's skinned meshes and the sun's shadow map
// (1024 texels), so the body's own cost shows next to the same frame without it. On a software
// rasteriser the vertex and fragment shading is on the CPU too, in the counts.
struct LookingDown {
  engine::Engine engine{{.fixedStep = 1.0 / 60}};
  std::unique_ptr<engine::Subsystems> systems;

  LookingDown(bool body, bool shadows) {
    systems = std::make_unique<engine::Subsystems>(
        engine, engine::SubsystemSettings{
                    .audio = {.backend = engine::AudioBackend::Loopback},
                    .render = engine::RenderSettings{.width = 320,
                                                     .height = 180,
                                                     .samples = 1,
                                                     .shadowMapSize = shadows ? 1024 : 0,
                                                     .softwareShadows = shadows}});
    engine::loadSceneFile(engine, test::assetsRoot() / "scenes" / "demo.json",
                          std::make_shared<engine::AssetDatabase>(test::assetsRoot()));
    engine::Scene& scene = *engine.scene();
    // The body animator switches its meshes on and off itself: without the body, they are
    // taken out of the scene's active objects.
    for (const char* skin :
         {"Player/Body/Model/Skin", "Player/Body/Model/HeadSkin", "Player/Body/Model/ArmsSkin"})
      scene.findByPath(skin)->setActive(body);
    // The canvas would cover part of the picture and cost the same in both.
    scene.findByPath("Canvas")->setActive(false);
    // The look takes its angles on its first frame; then it is turned down.
    engine.runFrames(2);
    auto* look = scene.findByPath("Player/CameraHolder")->getComponent<Umbral::Player::MouseLook>();
    look->minimumY = -80;
    look->rotationY = -75;
    // Past the first frames, in which the rasteriser compiles what it draws.
    engine.runFrames(120);
  }
};

// Arguments: the body drawn (0, 1), the shadow map (0, 1).
void BM_LookingDownAtTheBody(benchmark::State& state) {
  try {
    LookingDown demo(state.range(0) != 0, state.range(1) != 0);
    for (auto _ : state)
      demo.engine.step();
  } catch (const engine::Error& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_LookingDownAtTheBody)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// LP_NUM_THREADS=0 tools/count-instructions.sh ... LookingDown 1/1 10 30 (and 0/0, 0/1, 1/0):
// the rasteriser on the calling thread, so no worker waits in the counts.
BENCHMARK(BM_LookingDownAtTheBody)
    ->Name("Fixed/LookingDown")
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(10);
BENCHMARK(BM_LookingDownAtTheBody)
    ->Name("Fixed/LookingDown")
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
