// The whole game frame on the demo level while the scripted tour plays: every subsystem and
// every component, without rendering and with the renderer drawing 1280x720 in software (there
// is no GPU on the measuring machine, so the second is a floor, not a target).

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Errors.h"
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
                                               .softwareShadows = shadowMapSize > 0};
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

}  // namespace

BENCHMARK_MAIN();
