/*
 * Runs the game one frame at a time and owns the services that the free functions reach through a
 * single global pointer. step picks the length of a frame, from the fixed step or the steady
 * clock, and frame carries it through input, systems, scene and routines. Scene loads requested
 * during a frame wait in pendingLoad_ until it ends, and pause requests are only counted until the
 * next frame starts. Systems and input sources are held as bare pointers, so their owner must
 * remove them before destroying them.
 */
#include "engine/loop/Engine.h"

#include <algorithm>

#include "engine/core/Errors.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;
}

Engine::Engine(EngineSettings settings) : time_(settings.fixedStep) {
  // Thrown before gCurrent is touched, and a constructor that throws runs no destructor, so the
  // existing engine stays current.
  if (gCurrent) throw ArgumentError("Only one engine may exist at a time");
  gCurrent = this;
}

Engine::~Engine() {
  // The scene goes first, while gCurrent still points here, so code run by its destruction can
  // still call time() or input().
  scene_.reset();
  routines_.stopEverything();
  gCurrent = nullptr;
}

Engine* Engine::current() {
  return gCurrent;
}

Engine& currentEngine() {
  if (!gCurrent) throw MissingReferenceError("No engine is running");
  return *gCurrent;
}

Time& time() {
  return currentEngine().time();
}
Input& input() {
  return currentEngine().input();
}
Application& application() {
  return currentEngine().application();
}

void Engine::loadScene(std::string name, std::function<void(Scene&)> build) {
  if (inFrame_) {
    // A second request in the same frame replaces the first; only the last one is loaded.
    pendingLoad_ = std::make_unique<PendingLoad>(PendingLoad{std::move(name), std::move(build)});
    return;
  }
  unloadScene();
  scene_ = std::make_unique<Scene>(*this, routines_, std::move(name));
  try {
    if (build) build(*scene_);
  } catch (...) {
    scene_.reset();
    throw;
  }
  scene_->finishLoading();
}

void Engine::unloadScene() {
  scene_.reset();
}

void Engine::applyPendingLoad() {
  if (!pendingLoad_) return;
  // Taken out before loading, so a load whose build throws is not tried again after the next
  // frame.
  std::unique_ptr<PendingLoad> load = std::move(pendingLoad_);
  callGuarded([&] { loadScene(std::move(load->name), std::move(load->build)); });
}

void Engine::step() {
  if (time_.isFixedStep()) {
    frame(time_.fixedStep());
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  // A default lastFrame_ means no earlier step, so the first frame on the real clock lasts 0 s.
  const double real = lastFrame_ == std::chrono::steady_clock::time_point{}
                          ? 0.0
                          : std::chrono::duration<double>(now - lastFrame_).count();
  lastFrame_ = now;
  frame(real);
}

void Engine::runFrames(int64_t count) {
  for (int64_t i = 0; i < count; ++i)
    step();
}

void Engine::runFor(double seconds) {
  const double end = time_.unscaledTime() + seconds;
  while (time_.unscaledTime() < end)
    step();
}

void Engine::frame(double realDelta) {
  inFrame_ = true;
  // Latched for the whole frame: timing switched on midway would otherwise measure from a stale
  // lapStart_.
  timedFrame_ = timing_;
  if (timedFrame_) {
    laps_ = {};
    lapStart_ = std::chrono::steady_clock::now();
  }
  // Fixes paused_ for the whole frame, so a pause() called from an update lets the rest of that
  // frame run.
  applyPause();
  time_.beginFrame(realDelta);  // 1
  // Sources run after the clock has advanced, so they see this frame's time, and before
  // input_.beginFrame, so their events count in this frame.
  for (InputSource* source : inputSources_)
    source->pump(input_, time_);
  input_.beginFrame(time_.unscaledDeltaTime());  // 2
  lap(TimedStep::TimeAndInput);
  mainThread_.drain();  // 3
  lap(TimedStep::MainThreadQueue);
  if (!paused_) runSystems(FrameStep::Physics);  // 4
  lap(TimedStep::Physics, !paused_);
  runSystems(FrameStep::Overlay);  // 5
  if (!paused_) runSystems(FrameStep::UserInterface);
  lap(TimedStep::UserInterface);
  if (!paused_) {
    if (scene_) scene_->runStartHooks();  // 6
    lap(TimedStep::StartHooks);
    if (scene_) scene_->runUpdates();  // 7
    lap(TimedStep::Updates);
    routines_.resumeTimedWaits();  // 8
    lap(TimedStep::Routines);
    runSystems(FrameStep::Animation);  // 9
    lap(TimedStep::Animation);
    if (scene_) scene_->runLateUpdates();  // 10
    lap(TimedStep::LateUpdates);
  }
  runSystems(FrameStep::Audio);  // 11
  lap(TimedStep::Audio);
  runSystems(FrameStep::Render);
  lap(TimedStep::Render);
  if (!paused_) routines_.resumeEndOfFrame();  // 12
  lap(TimedStep::EndOfFrame, !paused_);
  if (scene_) scene_->destroyPending();  // 13
  lap(TimedStep::Destruction);
  if (timedFrame_) stepTimes_ = laps_;
  // Must be cleared before applyPendingLoad, or loadScene would queue the request again instead of
  // carrying it out.
  inFrame_ = false;
  applyPendingLoad();
}

void Engine::lap(TimedStep step, bool ran) {
  if (!timedFrame_) return;
  const auto now = std::chrono::steady_clock::now();
  laps_.seconds[static_cast<size_t>(step)] =
      ran ? std::chrono::duration<double>(now - lapStart_).count() : 0.0;
  // Moves on even for a skipped part, so its time is not charged to the next one. Laps at 2 ms and
  // 5 ms record 2 and 3.
  lapStart_ = now;
}

const char* timedStepName(TimedStep step) {
  switch (step) {
    case TimedStep::TimeAndInput:
      return "time, input";
    case TimedStep::MainThreadQueue:
      return "main-thread queue";
    case TimedStep::Physics:
      return "physics";
    case TimedStep::UserInterface:
      return "interface";
    case TimedStep::StartHooks:
      return "start hooks";
    case TimedStep::Updates:
      return "updates";
    case TimedStep::Routines:
      return "routines";
    case TimedStep::Animation:
      return "animation";
    case TimedStep::LateUpdates:
      return "late updates";
    case TimedStep::Audio:
      return "audio, particles";
    case TimedStep::Render:
      return "render";
    case TimedStep::EndOfFrame:
      return "end-of-frame routines";
    case TimedStep::Destruction:
      return "destruction";
    case TimedStep::Count:
      break;
  }
  return "";
}

double StepTimes::total() const {
  double sum = 0;
  for (double s : seconds)
    sum += s;
  return sum;
}

void Engine::pause() {
  ++pauseRequests_;
}

void Engine::resume() {
  // Stopping at 0 keeps an extra resume from cancelling a later pause: from -1, the next pause()
  // would only reach 0.
  if (pauseRequests_ > 0) --pauseRequests_;
}

void Engine::applyPause() {
  const bool paused = pauseRequests_ > 0;
  // A pause and a resume between the same two frames cancel out, and no system hears of them.
  if (paused == paused_) return;
  paused_ = paused;
  time_.setPaused(paused);
  // A system added for two steps is in two lists and is told twice.
  for (const auto& list : systems_)
    for (FrameSystem* system : list)
      callGuarded([system, paused] { system->onPauseChanged(paused); });
}

void Engine::runSystems(FrameStep step) {
  // Systems run in the order added. Adding or removing one for this step inside the loop would
  // invalidate its iterators.
  for (FrameSystem* system : systems_[static_cast<size_t>(step)])
    callGuarded([system] { system->runFrameStep(); });
}

void Engine::addSystem(FrameStep step, FrameSystem& system) {
  systems_[static_cast<size_t>(step)].push_back(&system);
}

void Engine::removeSystem(FrameSystem& system) {
  for (auto& list : systems_)
    list.erase(std::remove(list.begin(), list.end(), &system), list.end());
}

void Engine::addInputSource(InputSource& source) {
  inputSources_.push_back(&source);
}

void Engine::removeInputSource(InputSource& source) {
  inputSources_.erase(std::remove(inputSources_.begin(), inputSources_.end(), &source),
                      inputSources_.end());
}

}  // namespace engine
