// The ads on the main thread: a frame with the banner on the screen and the frame-rate counter
// running, next to the same frame without either; and the main thread's share of the SDK's
// hand-over, per event (the post from the SDK's thread is not the main thread's cost).

#include <benchmark/benchmark.h>

#include <memory>

#include "ads/Admob_Banner.h"
#include "ads/MainThreadHandover.h"
#include "engine/core/Log.h"
#include "engine/runtime/Subsystems.h"
#include "engine/ui/Label.h"
#include "shell/FPSCounter.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

// The engine with every subsystem but the renderer, the SDK in lockstep.
struct World {
  engine::Engine engine{{.fixedStep = kStep}};
  engine::Subsystems systems{engine,
                             {.audio = {.backend = engine::AudioBackend::Loopback},
                              .ads = {.loadLatency = 0.1, .latencyJitter = 0.0}}};

  explicit World(bool adsAndCounter) {
    engine.loadScene("bench", [&](engine::Scene& s) {
      if (!adsAndCounter) return;
      s.createObject("Ads").addComponent<Admob_Banner>();
      auto& fps = s.createObject("Fps").addComponent<engine::Label>();
      auto& avg = s.createObject("Avg").addComponent<engine::Label>();
      auto& counter = s.createObject("Counter").addComponent<FPSCounter>();
      counter.fpsText = &fps;
      counter.avgFpsText = &avg;
    });
    engine.step();
    if (adsAndCounter) Admob_Banner::Instance().OpenAdGate();
    engine.runFrames(60);  // the banner has loaded and shows
  }
};

void BM_FrameWithBannerAndCounter(benchmark::State& state) {
  World world(state.range(0) != 0);
  if (state.range(0) != 0 && !world.systems.ads().screen().banner)
    state.SkipWithError("the banner is not on the screen");
  for (auto _ : state)
    world.engine.step();
}
BENCHMARK(BM_FrameWithBannerAndCounter)->Arg(0)->Arg(1);
BENCHMARK(BM_FrameWithBannerAndCounter)
    ->Name("Fixed/FrameWithBannerAndCounter")
    ->Arg(0)
    ->Iterations(1000);
BENCHMARK(BM_FrameWithBannerAndCounter)
    ->Name("Fixed/FrameWithBannerAndCounter")
    ->Arg(0)
    ->Iterations(2000);
BENCHMARK(BM_FrameWithBannerAndCounter)
    ->Name("Fixed/FrameWithBannerAndCounter")
    ->Arg(1)
    ->Iterations(1000);
BENCHMARK(BM_FrameWithBannerAndCounter)
    ->Name("Fixed/FrameWithBannerAndCounter")
    ->Arg(1)
    ->Iterations(2000);

// A manager that counts the events handed to it.
struct Counting : engine::Component {
  int64_t events = 0;
};

// Each iteration: the SDK's thread's side (the handler posting its call) is made outside the
// timing; the timed part is the frame whose main-thread queue runs `range(0)` handed-over
// events, minus nothing: compare with range 0 for the frame alone.
void BM_HandoverPerEvent(benchmark::State& state) {
  engine::Engine engine({.fixedStep = kStep});
  Counting* counting = nullptr;
  engine.loadScene("bench", [&](engine::Scene& s) {
    counting = &s.createObject("manager").addComponent<Counting>();
  });
  auto handler = onMainThread(
      *counting, [](Counting& c, const engine::ads::AdValue& v) { c.events += v.value; });
  const engine::ads::AdValue value{1500, "EUR"};
  const int64_t events = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    for (int64_t i = 0; i < events; ++i)
      handler(value);
    state.ResumeTiming();
    engine.step();
  }
  benchmark::DoNotOptimize(counting->events);
  state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_HandoverPerEvent)->Arg(0)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
