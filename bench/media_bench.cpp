// Per-frame cost of the animation and audio services, each figure next to a plain peer doing
// the same work in the same run:
//   - one frame's evaluation of the body animator (20 bones, two layers: a walk blended with
//     idle on the base layer, a punch over it) vs. sampling the same clips and writing the
//     same bones in a hand-written loop with no state machine, binding tables or layer mixing;
//   - one second of audio mixed with 16 voices through OpenAL Soft's loopback device vs. a
//     plain loop adding 16 voices into stereo with a gain per channel (no resampling, no
//     filtering).

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/loop/Engine.h"
#include "support/ProjectAssets.h"

namespace {

using test::assetsRoot;
using test::clipAsset;
using test::readFile;

// --- Animation -------------------------------------------------------------------------------

// The body rig of assets/animation/body with its animator, walking at half input while a
// punch plays over it.
struct Body {
  engine::Engine engine{{.fixedStep = 1.0 / 60}};
  engine::AnimationSystem animation{engine};
  engine::AnimatorControllerPtr controller = engine::loadAnimatorController(
      readFile(assetsRoot() / "animation/body/Body.controller.json"), "Body", clipAsset);
  engine::Animator* animator = nullptr;
  engine::GameObject* root = nullptr;

  Body() {
    engine.loadScene("bench", [&](engine::Scene& s) {
      root = &s.createObject("Body");
      test::makeBones(*controller, s, *root);
      animator = &root->addComponent<engine::Animator>();
      animator->controller = controller;
    });
    animator->setBool("Idle", false);
    animator->setFloat("Movement", 0.5f);
    engine.runFrames(30);  // through the transition into the blend
    animator->play("PUNCH", 1);
  }
};

void BM_AnimatorTwoLayers(benchmark::State& state) {
  Body body;
  engine::AnimationEventQueue events;
  for (auto _ : state) {
    // Keeps the punch going, as presses would; the layer is in its blend back to Empty for a
    // fifth of the time.
    if (!body.animator->isPlaying("PUNCH", 1)) body.animator->play("PUNCH", 1);
    body.animator->evaluate(1.0f / 60.0f, events);
    events.clear();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AnimatorTwoLayers)->Arg(20);
BENCHMARK(BM_AnimatorTwoLayers)->Name("Fixed/AnimatorTwoLayers")->Arg(20)->Iterations(1000);
BENCHMARK(BM_AnimatorTwoLayers)->Name("Fixed/AnimatorTwoLayers")->Arg(20)->Iterations(2000);

// The peer: the walk and idle clips sampled at the same time, mixed half and half bone by
// bone, the punch's two curves written over them; transforms found once beforehand.
void BM_PlainClipSampling(benchmark::State& state) {
  Body body;
  const auto idle = clipAsset("animation/body/Idle.clip.json");
  const auto walk = clipAsset("animation/body/Walk.clip.json");
  const auto punch = clipAsset("animation/body/Punch.clip.json");
  std::vector<engine::Transform*> bones;
  for (const auto& curve : walk->curves())
    bones.push_back(curve.path.empty() ? &body.root->transform()
                                       : body.root->transform().find(curve.path));
  std::vector<engine::Transform*> punched;
  for (const auto& curve : punch->curves())
    punched.push_back(body.root->transform().find(curve.path));
  double t = 0.0;
  for (auto _ : state) {
    t += 1.0 / 60.0;
    const float tw = static_cast<float>(std::fmod(t, walk->length()));
    const float ti = static_cast<float>(std::fmod(t, idle->length()));
    for (size_t k = 0; k < bones.size(); ++k) {
      const engine::Vec4 a = idle->sample(k, ti);
      const engine::Vec4 b = walk->sample(k, tw);
      if (walk->curves()[k].channel == engine::ClipChannel::Position) {
        bones[k]->setLocalPosition(engine::Vec3(a + (b - a) * 0.5f));
      } else {
        const engine::Vec4 q = glm::normalize(a + b);
        bones[k]->setLocalRotation(engine::Quat(q.w, q.x, q.y, q.z));
      }
    }
    const float tp = static_cast<float>(std::fmod(t, punch->length()));
    for (size_t k = 0; k < punched.size(); ++k) {
      const engine::Vec4 q = punch->sample(k, tp);
      punched[k]->setLocalRotation(engine::Quat(q.w, q.x, q.y, q.z));
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainClipSampling)->Arg(20);
BENCHMARK(BM_PlainClipSampling)->Name("Fixed/PlainClipSampling")->Arg(20)->Iterations(1000);
BENCHMARK(BM_PlainClipSampling)->Name("Fixed/PlainClipSampling")->Arg(20)->Iterations(2000);

// --- Audio -----------------------------------------------------------------------------------

constexpr int kClipRate = 44100;  // as the synthesised sounds; the mixer resamples to 48 kHz
constexpr int kMixRate = 48000;

std::vector<int16_t> toneSamples(double hz, double seconds) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * kClipRate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(3000 * std::sin(2 * std::numbers::pi * hz * i / kClipRate));
  return s;
}

void BM_MixSecondOfVoices(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  engine::Engine engine({.fixedStep = 1.0 / 60});
  engine::AudioSystem audio(engine, {.backend = engine::AudioBackend::Loopback});
  engine.loadScene("bench", [&](engine::Scene& s) {
    s.createObject("Camera").addComponent<engine::AudioListener>();
    for (int v = 0; v < voices; ++v) {
      auto& o = s.createObject("Voice" + std::to_string(v));
      o.transform().setPosition({std::cos(v * 0.7f) * 5, 0, std::sin(v * 0.7f) * 5});
      auto& source = o.addComponent<engine::AudioSource>();
      source.clip = std::make_shared<const engine::AudioClip>("tone", 1, kClipRate,
                                                              toneSamples(200.0 + 37.0 * v, 1.0));
      source.loop = true;
      source.spatialBlend = 1.0f;
      source.play();
    }
  });
  engine.step();  // places every voice
  std::vector<float> chunk(1024 * 2);
  for (auto _ : state) {
    for (int done = 0; done < kMixRate; done += 1024)
      audio.render(std::span<float>(chunk.data(), 2 * std::min(1024, kMixRate - done)));
    benchmark::DoNotOptimize(chunk.data());
  }
  state.SetItemsProcessed(state.iterations());  // seconds of audio: items/s is x real time
}
BENCHMARK(BM_MixSecondOfVoices)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixSecondOfVoices)->Name("Fixed/MixSecondOfVoices")->Arg(16)->Iterations(5);
BENCHMARK(BM_MixSecondOfVoices)->Name("Fixed/MixSecondOfVoices")->Arg(16)->Iterations(10);

// The peer: the same voices at the output rate already, each added into both channels with
// a gain of its own; what a mixer without resampling, filtering or panning laws would do.
void BM_PlainMixSecondOfVoices(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  std::vector<std::vector<int16_t>> tones;
  std::vector<float> left, right;
  for (int v = 0; v < voices; ++v) {
    tones.push_back(toneSamples(200.0 + 37.0 * v, 1.0));
    left.push_back(0.5f + 0.02f * v);
    right.push_back(0.5f - 0.02f * v);
  }
  std::vector<float> chunk(1024 * 2);
  size_t position = 0;
  for (auto _ : state) {
    for (int done = 0; done < kMixRate; done += 1024) {
      const int frames = std::min(1024, kMixRate - done);
      std::fill(chunk.begin(), chunk.end(), 0.0f);
      for (int v = 0; v < voices; ++v) {
        const std::vector<int16_t>& s = tones[v];
        // In runs up to the end of the loop, so the inner loop has no wrap test.
        size_t at = position % s.size();
        for (int i = 0; i < frames;) {
          const int run = static_cast<int>(std::min<size_t>(frames - i, s.size() - at));
          const float l = left[v] * (1.0f / 32768.0f);
          const float r = right[v] * (1.0f / 32768.0f);
          for (int j = 0; j < run; ++j) {
            chunk[2 * (i + j)] += s[at + j] * l;
            chunk[2 * (i + j) + 1] += s[at + j] * r;
          }
          i += run;
          at = (at + run) % s.size();
        }
      }
      position += frames;
      benchmark::DoNotOptimize(chunk.data());
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainMixSecondOfVoices)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMixSecondOfVoices)->Name("Fixed/PlainMixSecondOfVoices")->Arg(16)->Iterations(5);
BENCHMARK(BM_PlainMixSecondOfVoices)->Name("Fixed/PlainMixSecondOfVoices")->Arg(16)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
