#pragma once
// The SDK's own thread: the local ad network runs its work here (load completions, events,
// rewards) when its time on the network clock has come. A browser build has no threads: there
// the same work runs on the main thread when the clock is handed over.
//
// The clock is the engine's unscaled time, handed over by the main thread every frame, so a
// latency of 3 s completes 3 s into the game whether the engine runs on the real clock or at a
// fixed step. In lockstep (fixed-step runs and tests), the main thread then waits until the
// thread has run everything due, so what it posts lands in the same frame every run.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace engine::ads {

class AdNetwork {
 public:
  // `jitter` > 0: the thread yields up to that many times before each task, so that tests
  // meet many interleavings with the main thread.
  AdNetwork(uint64_t seed, int jitter);
  // Stops the thread; work not yet due is dropped.
  ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  // Runs `task` on the network's thread `delay` seconds of network time from now (any thread).
  // Posted from a task, "now" is that task's own due time, so a chain of tasks keeps its
  // timing however late the thread got to it.
  void post(double delay, std::function<void()> task);
  // Main thread, every frame: the network clock now (s).
  void advanceClock(double now);
  // Main thread: waits until no task is due or running.
  void settle();
  double clock() const;

  // A uniform draw in [0, 1): on the network's thread only (inside a task).
  double draw();

 private:
  struct Task {
    double due;
    uint64_t order;  // posting order, for tasks due together
    std::function<void()> run;
  };
  static bool later(const Task& a, const Task& b);
  void loop();
  // Takes the first task (due, mutex_ held by `lock`) and runs it with the mutex released.
  void runFirst(std::unique_lock<std::mutex>& lock);
  // Without a thread of its own (a browser build): everything due, on the calling thread.
  void runDue();
  bool due() const;  // with mutex_ held

  mutable std::mutex mutex_;
  std::condition_variable wake_;     // work is due, or stop
  std::condition_variable settled_;  // a task finished
  std::vector<Task> tasks_;          // a heap, earliest first
  uint64_t posted_ = 0;
  double clock_ = 0.0;
  bool running_ = false;  // a task runs now
  double runningDue_ = 0.0;
  bool stop_ = false;
  std::mt19937_64 random_;  // network thread only
  int jitter_;
  std::thread thread_;  // last: starts once everything above is made
};

}  // namespace engine::ads
