// Frame overhead of the engine core, each figure next to a plain peer doing the same work in
// the same run:
//   - a frame of N components with empty updates vs. a loop of N virtual calls;
//   - starting a routine and resuming it after one frame vs. calling a stored callback.

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/loop/Engine.h"

namespace {

struct Empty : engine::Component {
  void onUpdate() override { benchmark::ClobberMemory(); }
};

void loadEmpties(engine::Engine& engine, int count) {
  engine.loadScene("bench", [count](engine::Scene& s) {
    for (int i = 0; i < count; ++i)
      s.createObject("o").addComponent<Empty>();
  });
}

void BM_FrameOfEmptyUpdates(benchmark::State& state) {
  engine::Engine engine({.fixedStep = 1.0 / 60});
  loadEmpties(engine, static_cast<int>(state.range(0)));
  engine.step();
  for (auto _ : state)
    engine.step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOfEmptyUpdates)->Arg(1000)->Arg(10000);
// Fixed iteration counts for instruction counting (tools/count-instructions.sh): the difference
// between the two runs is the cost of 1000 frames, without the set-up.
BENCHMARK(BM_FrameOfEmptyUpdates)->Name("Fixed/FrameOfEmptyUpdates")->Arg(1000)->Iterations(1000);
BENCHMARK(BM_FrameOfEmptyUpdates)->Name("Fixed/FrameOfEmptyUpdates")->Arg(1000)->Iterations(2000);

// The peer: the same components of the same scene, each called through its virtual update in
// a plain loop, without the engine's checks and error guard.
void BM_PlainVirtualLoop(benchmark::State& state) {
  engine::Engine engine({.fixedStep = 1.0 / 60});
  loadEmpties(engine, static_cast<int>(state.range(0)));
  std::vector<engine::Component*> components;
  for (const engine::GameObject* root : engine.scene()->roots())
    for (const auto& c : root->components())
      components.push_back(c.get());
  for (auto _ : state)
    for (engine::Component* c : components)
      c->onUpdate();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlainVirtualLoop)->Name("Fixed/PlainVirtualLoop")->Arg(1000)->Iterations(1000);
BENCHMARK(BM_PlainVirtualLoop)->Name("Fixed/PlainVirtualLoop")->Arg(1000)->Iterations(2000);

struct Host : engine::Component {
  engine::Routine oneFrame() { co_await engine::NextFrame{}; }
};

// An empty frame, to subtract from the routine figure.
void BM_EmptyFrame(benchmark::State& state) {
  engine::Engine engine({.fixedStep = 1.0 / 60});
  engine.loadScene("bench", [](engine::Scene& s) { s.createObject("host").addComponent<Host>(); });
  for (auto _ : state)
    engine.step();
}
BENCHMARK(BM_EmptyFrame);

void BM_RoutineStartAndResumeAfterOneFrame(benchmark::State& state) {
  engine::Engine engine({.fixedStep = 1.0 / 60});
  Host* host = nullptr;
  engine.loadScene("bench",
                   [&](engine::Scene& s) { host = &s.createObject("host").addComponent<Host>(); });
  for (auto _ : state) {
    host->startRoutine(host->oneFrame());
    engine.step();
  }
}
BENCHMARK(BM_RoutineStartAndResumeAfterOneFrame);

void BM_StoredCallback(benchmark::State& state) {
  int calls = 0;
  std::function<void()> callback = [&calls] { ++calls; };
  benchmark::DoNotOptimize(callback);
  for (auto _ : state) {
    callback();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_StoredCallback);

}  // namespace

BENCHMARK_MAIN();
