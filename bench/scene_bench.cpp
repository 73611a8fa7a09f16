// Scene data: loading a scene of 1,000 objects, and the speed of headless runs.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/Registration.h"
#include "engine/runtime/HeadlessRun.h"
#include "engine/scene/InputScript.h"
#include "engine/scene/SceneLoader.h"

namespace {

// Components of the benchmark scenes, registered here so the program needs nothing else.
class Drifter : public engine::Component {
 public:
  engine::Vec3 velocity{0, 0, 0};
  float gravity = -9.81f;
  float floor = 0;
  std::vector<float> weights;
  engine::Ref<engine::GameObject> partner;
  void onUpdate() override {
    const float dt = engine::time().deltaTime();
    velocity.y += gravity * dt;
    engine::Vec3 p = transform().position() + velocity * dt;
    if (p.y < floor) {
      p.y = floor;
      velocity.y = -velocity.y * 0.5f;
    }
    transform().setPosition(p);
  }
};

struct Tuning {
  float speed = 1;
  int level = 0;
};

class Tuned : public engine::Component {
 public:
  Tuning tuning;
  engine::Rgba tint;
  std::string label;
};

[[maybe_unused]] const auto kDrifter =
    engine::registerComponent<Drifter>("BenchDrifter", [](auto& t) {
      t.field("velocity", &Drifter::velocity);
      t.field("gravity", &Drifter::gravity).range(-100, 100);
      t.field("floor", &Drifter::floor);
      t.field("weights", &Drifter::weights);
      t.field("partner", &Drifter::partner);
    });

[[maybe_unused]] const auto kTuned = engine::registerComponent<Tuned>("BenchTuned", [](auto& t) {
  t.group("tuning", &Tuned::tuning, [](auto& g) {
    g.field("speed", &Tuning::speed).range(0, 10);
    g.field("level", &Tuning::level);
  });
  t.field("tint", &Tuned::tint);
  t.field("label", &Tuned::label);
});

// 100 root objects with 9 children each: every object has a transform and two components
// with a handful of fields, and a reference to another object.
std::string thousandObjects() {
  std::ostringstream s;
  s << R"({"objects": [)";
  for (int r = 0; r < 100; ++r) {
    s << (r ? "," : "") << R"({"name": "R)" << r << R"(", "position": [)" << r << R"(, 1, 0],)"
      << R"("components": [{"type": "BenchDrifter", "fields": {"gravity": -9.81, )"
      << R"("weights": [1, 2, 3], "partner": "R)" << (r + 1) % 100 << R"("}}], "children": [)";
    for (int c = 0; c < 9; ++c)
      s << (c ? "," : "") << R"({"name": "C)" << c << R"(", "rotation": [0, )" << c * 10
        << R"(, 0], "components": [{"type": "BenchTuned", "fields": {"tuning": {"speed": 2.5},)"
        << R"( "tint": [1, 0.5, 0.25], "label": "child"}}, {"type": "BenchDrifter",)"
        << R"( "fields": {"partner": "R)" << r << R"("}}]})";
    s << "]}";
  }
  s << "]}";
  return s.str();
}

class Quiet final : public engine::LogSink {
 public:
  void write(engine::LogLevel, std::string_view) override {}
};

// Parse and build: what loading a scene file costs after reading it.
void LoadThousandObjects(benchmark::State& state) {
  const std::string text = thousandObjects();
  engine::ScopedSink quiet(std::make_shared<Quiet>());
  engine::Engine engine({.fixedStep = 1.0 / 60.0});
  for (auto _ : state) {
    engine::loadSceneJson(engine, engine::parseSceneText(text, "bench.json"), "bench.json",
                          nullptr);
    benchmark::DoNotOptimize(engine.scene());
  }
  if (engine.scene()->objectCount() != 1000) state.SkipWithError("not 1,000 objects");
  state.counters["objects/s"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(LoadThousandObjects)->Unit(benchmark::kMillisecond);
// For tools/count-instructions.sh: LoadThousandObjects 1000 at 4 and 8 iterations.
BENCHMARK(LoadThousandObjects)->Name("Fixed/LoadThousandObjects")->Arg(1000)->Iterations(4);
BENCHMARK(LoadThousandObjects)->Name("Fixed/LoadThousandObjects")->Arg(1000)->Iterations(8);

// The JSON parse alone, the peer of the above: what the loader adds over reading the text.
void ParseThousandObjects(benchmark::State& state) {
  const std::string text = thousandObjects();
  for (auto _ : state)
    benchmark::DoNotOptimize(engine::parseSceneText(text, "bench.json"));
}
BENCHMARK(ParseThousandObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseThousandObjects)->Name("Fixed/ParseThousandObjects")->Arg(1000)->Iterations(4);
BENCHMARK(ParseThousandObjects)->Name("Fixed/ParseThousandObjects")->Arg(1000)->Iterations(8);

const char* kSmallScene = R"({"objects": [
  {"name": "Ball", "position": [0, 5, 0], "components": [
    {"type": "BenchDrifter", "fields": {"floor": 0.5}}]},
  {"name": "Crate", "position": [2, 3, 0], "components": [
    {"type": "BenchDrifter", "fields": {"velocity": [1, 4, 0], "partner": "Ball"}}]},
  {"name": "View", "position": [0, 1.6, -6], "components": [{"type": "Camera"}]}]})";

class NullBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// `umbral run` of a small scene for 10 s of game time at 1/60 s with three watches: scene
// load, frames and the trace line of each frame.
void HeadlessRunSmallScene(benchmark::State& state) {
  const auto file = std::filesystem::temp_directory_path() / "umbral-bench-small.json";
  std::ofstream(file) << kSmallScene;
  engine::RunOptions options;
  options.scene = file;
  options.seconds = 10.0;
  options.watches = {"Ball.position", "Crate:BenchDrifter.velocity", "Crate.localEulerAngles"};
  NullBuffer sink;
  std::ostream trace(&sink);
  std::ostringstream errors;
  for (auto _ : state)
    if (engine::runHeadless(options, trace, errors) != 0) state.SkipWithError("run failed");
  state.counters["simulated s/s"] = benchmark::Counter(
      10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(HeadlessRunSmallScene)->Unit(benchmark::kMillisecond);

// The same 600 frames stepped by the engine alone, without a trace: the runner's peer.
void EngineFramesSmallScene(benchmark::State& state) {
  engine::ScopedSink quiet(std::make_shared<Quiet>());
  engine::Engine engine({.fixedStep = 1.0 / 60.0});
  for (auto _ : state) {
    engine::loadSceneJson(engine, engine::parseSceneText(kSmallScene, "small.json"), "small.json",
                          nullptr);
    engine.runFrames(600);
  }
  state.counters["simulated s/s"] = benchmark::Counter(
      10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EngineFramesSmallScene)->Unit(benchmark::kMillisecond);

// The small scene in `engine`, for the scripts below to name.
void loadSmallScene(engine::Engine& engine) {
  engine::loadSceneJson(engine, engine::parseSceneText(kSmallScene, "small.json"), "small.json",
                        nullptr);
}

// An input script of N key events written in reverse order of their frames: reading it (the
// events sorted once) and pumping every frame until all have gone out.
void ReadReversedScript(benchmark::State& state) {
  engine::ScopedSink quiet(std::make_shared<Quiet>());
  engine::Engine engine({.fixedStep = 1.0 / 60.0});
  loadSmallScene(engine);
  const auto n = static_cast<int>(state.range(0));
  engine::Json events = engine::Json::array();
  for (int i = n; i > 0; --i)
    events.push_back({{"frame", i}, {"keyDown", i % 2 ? "W" : "S"}});
  const engine::Json script{{"events", events}};
  engine::Input input;
  for (auto _ : state) {
    auto read = engine::InputScript::read(script, "script.json", *engine.scene(), nullptr);
    read->scriptedInput().pump(input, n, 0.0);
    benchmark::DoNotOptimize(read->scriptedInput().pendingCount());
  }
  state.counters["events/s"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(ReadReversedScript)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One frame's pump of a script holding N field assignments, all due later: what a frame costs
// while a long script waits.
void PumpWaitingScript(benchmark::State& state) {
  engine::ScopedSink quiet(std::make_shared<Quiet>());
  engine::Engine engine({.fixedStep = 1.0 / 60.0});
  loadSmallScene(engine);
  const auto n = static_cast<int>(state.range(0));
  engine::Json events = engine::Json::array();
  for (int i = 0; i < n; ++i)
    events.push_back({{"frame", 1'000'000 + i}, {"set", "Ball:BenchDrifter.floor"}, {"value", 1}});
  auto script = engine::InputScript::read(engine::Json{{"events", events}}, "script.json",
                                          *engine.scene(), nullptr);
  engine.addInputSource(*script);
  for (auto _ : state)
    engine.runFrames(1);
  engine.removeInputSource(*script);
}
BENCHMARK(PumpWaitingScript)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
