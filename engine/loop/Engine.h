#pragma once
// The engine: one scene at a time, the frame loop and the services components reach through
// the free functions below (time(), input(), the current engine).
//
// One frame, in order:
//   1 time                       8 routines: one-frame waits, waits in seconds
//   2 input                      9 animation
//   3 main-thread queue         10 late updates
//   4 physics                   11 audio, rendering
//   5 user-interface events     12 end-of-frame routines
//   6 first-frame hooks         13 destruction of what was destroyed during the frame
//   7 per-frame updates
// Steps 4, 5, 9 and 11 belong to subsystems that register themselves for their step.
//
// While the game is paused (a full-screen ad covers it, say) only time, input, the
// main-thread queue, the overlays above the game (the first part of step 5), audio,
// rendering and destruction run: game time stands still, and nothing of the game runs or
// reads input. A pause begins and ends between frames.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSource.h"

namespace engine {

// Overlay is the first part of step 5: what the platform lays over the game (the ads SDK's
// banner and full-screen ads) takes presses before the game's canvas, and runs while paused.
enum class FrameStep : uint8_t { Physics, Overlay, UserInterface, Animation, Audio, Render, Count };

// A subsystem that runs at one step of every frame.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void runFrameStep() = 0;
  // The game was paused or resumed, between two frames.
  virtual void onPauseChanged(bool /*paused*/) {}
};

// The parts of a frame that step timing measures: the steps above, 1 and 2 together, 5 whole
// (overlays and canvas), 11 as its audio and its rendering.
enum class TimedStep : uint8_t {
  TimeAndInput,
  MainThreadQueue,
  Physics,
  UserInterface,
  StartHooks,
  Updates,
  Routines,
  Animation,
  LateUpdates,
  Audio,
  Render,
  EndOfFrame,
  Destruction,
  Count
};
// "physics", "late updates": a step's name as a panel shows it.
const char* timedStepName(TimedStep step);

// Wall time each part of the last frame took (s); parts a paused frame skips read 0.
struct StepTimes {
  std::array<double, static_cast<size_t>(TimedStep::Count)> seconds{};

  double of(TimedStep step) const { return seconds[static_cast<size_t>(step)]; }
  double total() const;
};

struct EngineSettings {
  // Seconds per frame for headless runs and tests; 0 runs on the real clock.
  double fixedStep = 0.0;
};

class Engine {
 public:
  explicit Engine(EngineSettings settings = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that components of the running scene belong to; null when there is none.
  // Only one engine exists at a time.
  static Engine* current();

  // --- Scenes ---
  // Unloads the current scene, builds the new one with `build` and runs the creation hooks of
  // its active components before any frame. Called during a frame, the switch waits for the
  // frame's end. An error thrown by `build` unloads the half-built scene and propagates.
  void loadScene(std::string name, std::function<void(Scene&)> build);
  void unloadScene();
  Scene* scene() const { return scene_.get(); }

  // --- Frames ---
  // One frame with the real duration of the previous frame (s).
  void frame(double realDelta);
  // One frame of the fixed step (the real clock's frame time when there is no fixed step).
  void step();
  void runFrames(int64_t count);
  // Frames until `seconds` of unscaled time have passed.
  void runFor(double seconds);
  bool inFrame() const { return inFrame_; }

  // --- Step timing (off by default: it reads the clock a dozen times a frame) ---
  void setStepTiming(bool on) { timing_ = on; }
  bool stepTiming() const { return timing_; }
  // The last whole frame run with timing on (during a frame, the one before it).
  const StepTimes& stepTimes() const { return stepTimes_; }

  // --- Pause ---
  // Pauses the game from the next frame on, until as many resume() calls as pause() calls
  // have been made, so that each party that pauses (an ad, a menu) resumes only its own
  // pause. Extra resume() calls are ignored.
  void pause();
  void resume();
  // The game is paused in this frame.
  bool paused() const { return paused_; }

  // --- Services ---
  Time& time() { return time_; }
  Input& input() { return input_; }
  Application& application() { return application_; }
  RoutineScheduler& routines() { return routines_; }
  MainThreadQueue& mainThread() { return mainThread_; }
  void addSystem(FrameStep step, FrameSystem& system);
  void removeSystem(FrameSystem& system);
  void addInputSource(InputSource& source);
  void removeInputSource(InputSource& source);

 private:
  void runSystems(FrameStep step);
  void applyPendingLoad();
  void applyPause();
  // The part of the frame since the previous lap took the time until now, or none when it was
  // skipped (timing on only).
  void lap(TimedStep step, bool ran = true);

  Time time_;
  Input input_;
  Application application_;
  RoutineScheduler routines_{time_};
  MainThreadQueue mainThread_;
  std::unique_ptr<Scene> scene_;
  std::array<std::vector<FrameSystem*>, static_cast<size_t>(FrameStep::Count)> systems_;
  std::vector<InputSource*> inputSources_;
  bool inFrame_ = false;
  int pauseRequests_ = 0;
  bool paused_ = false;  // in effect for the frame being run
  std::chrono::steady_clock::time_point lastFrame_{};
  bool timing_ = false;
  bool timedFrame_ = false;  // timing was on when the frame being run began
  StepTimes stepTimes_;
  StepTimes laps_;  // of the frame being run
  std::chrono::steady_clock::time_point lapStart_{};

  struct PendingLoad {
    std::string name;
    std::function<void(Scene&)> build;
  };
  std::unique_ptr<PendingLoad> pendingLoad_;
};

// Services of the current engine; calling one with no engine raises MissingReferenceError.
Engine& currentEngine();
Time& time();
Input& input();
Application& application();

// The first component of type T (or derived) on an active object of the loaded scene.
template <class T>
T* findObjectOfType() {
  Engine* e = Engine::current();
  return e && e->scene() ? e->scene()->template findObjectOfType<T>() : nullptr;
}

}  // namespace engine
