#pragma once
// Timed routines: C++20 coroutines owned by a component and stepped by the engine.
//
//   Routine Door::open() {
//     co_await WaitSeconds{0.5f};  // scaled seconds
//     co_await NextFrame{};        // resumes after the next frame's updates
//     co_await EndOfFrame{};       // resumes after rendering, before destruction
//   }
//   startRoutine(open());          // runs up to the first wait inside this call
//
// A one-frame wait resumes in the next frame, after the per-frame updates and before the late
// updates. A wait of s scaled seconds resumes in the first later frame whose game time is at
// least the time of the wait plus s, so never while the time scale is 0.

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Portable.h"

namespace engine {

class Time;
class RoutineScheduler;

class Routine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    uint32_t slot = 0;

    Routine get_return_object() {
      return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    // An error ends the routine; the engine logs it like an error in any hook.
    void unhandled_exception() noexcept;

    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  // A routine that was never started is discarded without running.
  ~Routine();

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  Handle handle_;
};

struct RoutineId {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no routine
  bool operator==(const RoutineId&) const = default;
};

// --- What a routine can wait for ---
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitSeconds {
  float seconds;  // scaled game time
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const noexcept;
  void await_resume() const noexcept {}
};
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const noexcept;
  void await_resume() const noexcept {}
};

// Steps the engine's routines; one per engine. Main thread only.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(&time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the first step now. Returns an empty id when the routine ended within that step.
  RoutineId start(Routine routine, engine::Handle owner);
  void stop(RoutineId id);
  void stopAll(engine::Handle owner);
  void stopEverything();
  bool running(RoutineId id) const;
  std::size_t count() const { return live_; }

  // Frame step 8: routines that waited one frame, and those whose seconds have passed.
  void resumeTimedWaits();
  // Frame step 12: routines waiting for the end of the frame.
  void resumeEndOfFrame();

 private:
  enum class Wait : uint8_t { None, NextFrame, Seconds, EndOfFrame };
  struct Slot {
    Routine::Handle handle;
    engine::Handle owner;
    uint32_t generation = 0;
    Wait wait = Wait::None;
    bool running = false;
    bool stopRequested = false;
    int64_t waitFrame = 0;  // the frame in which the wait began
    double wakeTime = 0;    // scaled game time, for Wait::Seconds
    uint64_t sequence = 0;  // orders waits begun within one frame step
  };
  friend struct NextFrame;
  friend struct WaitSeconds;
  friend struct EndOfFrame;

  void setWait(uint32_t slot, Wait wait, float seconds);
  // Resumes and, if the routine has ended or was stopped meanwhile, frees its slot.
  void resume(uint32_t slot);
  void finish(uint32_t slot);

  const Time* time_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  std::size_t live_ = 0;
  uint64_t nextSequence_ = 0;
};

}  // namespace engine
