// The demo level played for a long while with random input: a joystick finger that comes and
// goes and pushes every way, the run button, a look finger on the right half, taps, the stance
// keys, the arrows. Every second of game time nothing in the scene is NaN, the player is inside
// the level, and the number of objects stays near what it was (one-shot sounds come and go) and
// is back to it once play has stopped; at the end the process's memory is what it was once the
// level had settled (in builds without sanitizers, whose allocators keep freed
// memory on purpose).
//
// The suite plays five minutes of game time (about a second in the optimised build). An hour of
// play, on demand, or as long as you like (the optimised build plays some 400 s a second):
//   UMBRAL_SOAK_SECONDS=3600 build/release/tests/umbral_tests --gtest_filter='DemoSoak.*'
// UMBRAL_SOAK_SEED picks another random input.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "engine/input/ScriptedInput.h"
#include "engine/physics/CharacterControl.h"
#include "engine/scene/SceneLoader.h"
#include "support/RuntimeFixture.h"

namespace {

using engine::InputEvent;
using engine::Key;
using engine::Vec2;
using engine::Vec3;

double envNumber(const char* name, double fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtod(text, nullptr) : fallback;
}

// Resident memory of this process (bytes).
size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The first object under `t` (or `t`'s own) whose pose is not finite, or empty.
std::string notFinite(const engine::Transform& t) {
  if (!finite(t.position()) || !finite(t.localEulerAngles()) || !finite(t.lossyScale()))
    return t.gameObject().path();
  for (const engine::Transform* child : t.children())
    if (std::string bad = notFinite(*child); !bad.empty()) return bad;
  return {};
}

// Random play, decided a frame at a time and fed through a scripted input source.
class RandomPlayer {
 public:
  explicit RandomPlayer(uint64_t seed) : random_(seed) {}

  void schedule(engine::ScriptedInput& in, int frame) {
    // The joystick finger: down on the base, pushed a new way now and then, lifted now and then.
    if (!stick_ && chance(0.02)) {
      stick_ = true;
      in.addAtFrame(frame, InputEvent::touchBegan(0, {160, 160}));
    } else if (stick_ && chance(0.01)) {
      stick_ = false;
      in.addAtFrame(frame, InputEvent::touchEnded(0));
    } else if (stick_ && chance(0.05)) {
      // Mostly forward, so the player goes out across the level rather than round the start.
      in.addAtFrame(frame, InputEvent::touchMoved(0, {160 + spread(150), 205 + spread(105)}));
    }
    // The run button, held for a while.
    if (!run_ && chance(0.01)) {
      run_ = true;
      in.addAtFrame(frame, InputEvent::touchBegan(1, {1160, 120}));
    } else if (run_ && chance(0.01)) {
      run_ = false;
      in.addAtFrame(frame, InputEvent::touchEnded(1));
    }
    // A look drag on the right half.
    if (!look_ && chance(0.01)) {
      look_ = true;
      lookAt_ = {900 + spread(200), 360 + spread(250)};
      in.addAtFrame(frame, InputEvent::touchBegan(2, lookAt_));
    } else if (look_ && chance(0.05)) {
      look_ = false;
      in.addAtFrame(frame, InputEvent::touchEnded(2));
    } else if (look_) {
      lookAt_ += Vec2{spread(12), spread(6)};
      in.addAtFrame(frame, InputEvent::touchMoved(2, lookAt_));
    }
    // Keys, each tapped or held a little.
    for (const Key key : {Key::Space, Key::LeftControl, Key::P, Key::Alpha1, Key::Alpha3,
                          Key::UpArrow, Key::LeftArrow, Key::RightArrow, Key::DownArrow})
      if (chance(0.004)) in.holdKey(key, frame, frame + static_cast<int>(random_() % 90));
    if (chance(0.005)) in.clickMouseButton(0, frame);
  }

  void release(engine::ScriptedInput& in, int frame) {
    if (stick_) in.addAtFrame(frame, InputEvent::touchEnded(0));
    if (run_) in.addAtFrame(frame, InputEvent::touchEnded(1));
    if (look_) in.addAtFrame(frame, InputEvent::touchEnded(2));
    stick_ = run_ = look_ = false;
  }

 private:
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  float spread(float half) { return std::uniform_real_distribution<float>(-half, half)(random_); }

  std::mt19937_64 random_;
  bool stick_ = false;
  bool run_ = false;
  bool look_ = false;
  Vec2 lookAt_{0, 0};
};

class DemoSoak : public test::RuntimeFixture {};

// Objects that come and go during play: one-shot sounds.
constexpr size_t kPassingObjects = 16;

TEST_F(DemoSoak, LongRandomPlayKeepsEverythingFiniteThePlayerInsideAndObjectsAndMemoryFlat) {
  const double seconds = envNumber("UMBRAL_SOAK_SECONDS", 300);
  const auto seed = static_cast<uint64_t>(envNumber("UMBRAL_SOAK_SEED", 1));
  engine::loadSceneFile(engine, assets->root() / "scenes" / "demo.json", assets);
  engine::Scene& scene = *engine.scene();
  engine::GameObject& player = object("Player");
  const auto* mover = player.getComponent<engine::CharacterControl>();
  ASSERT_NE(mover, nullptr);

  engine::ScriptedInput input;
  engine.addInputSource(input);
  RandomPlayer play(seed);
  const auto frames = static_cast<int>(seconds / kStep);
  const int perSecond = static_cast<int>(1 / kStep);
  const size_t objects = scene.objectCount();
  size_t settledMemory = 0;
  for (int frame = 1; frame <= frames; ++frame) {
    play.schedule(input, frame);
    engine.runFrames(1);
    if (frame % perSecond != 0 && frame != frames) continue;
    const double t = frame * kStep;
    SCOPED_TRACE("at " + std::to_string(t) + " s of game time");
    for (const engine::GameObject* root : scene.roots()) {
      const std::string bad = notFinite(root->transform());
      ASSERT_EQ(bad, "") << "an object's pose is not finite";
    }
    ASSERT_TRUE(finite(mover->velocity()));
    // The level's field is x -20..20, z -8..128 inside 4 m walls; the pit is 1 m deep and the
    // highest ledge 10 m up.
    const Vec3 p = player.transform().position();
    ASSERT_TRUE(p.x > -20 && p.x < 20 && p.z > -8 && p.z < 128 && p.y > -1.5f && p.y < 14)
        << "the player left the level at (" << p.x << ", " << p.y << ", " << p.z << ")";
    // One-shot sounds (a landing) are objects that live as long as their clip.
    ASSERT_LE(scene.objectCount(), objects + kPassingObjects) << "objects are made and kept";
    if (frame == 10 * perSecond) settledMemory = residentBytes();
  }
  play.release(input, frames + 1);
  engine.runFrames(5 * perSecond);  // time for the last sounds to end
  engine.removeInputSource(input);
  EXPECT_EQ(scene.objectCount(), objects) << "what was made during play is gone once it is over";
  EXPECT_TRUE(logged->errors().empty()) << logged->errors().front();
  if (!kSanitized && settledMemory > 0) {
    const double grown = static_cast<double>(residentBytes()) - static_cast<double>(settledMemory);
    EXPECT_LT(grown, 16.0 * (1 << 20)) << "the process grew by " << grown / (1 << 20) << " MiB";
  }
}

}  // namespace
