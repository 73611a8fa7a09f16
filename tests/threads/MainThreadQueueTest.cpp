/*
 * Checks how work posted from other threads reaches the game's own thread. Workers post callbacks
 * to the engine's queue, and the test's thread runs them by stepping the engine, so state that
 * only callbacks touch needs no lock. The first test covers order and completeness with four
 * posting threads, the second the place of a callback within a frame and what becomes of one that
 * throws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"

namespace {

// What another thread posts runs on the main thread at step 3, before the per-frame updates,
// in the order each thread posted it.
struct Counter : engine::Component {
  int updates = 0;
  void onUpdate() override { ++updates; }
};

TEST(MainThreadQueue, CallbacksFromOtherThreadsRunOnTheMainThreadInOrder) {
  auto logged = std::make_shared<engine::MemorySink>();
  engine::ScopedSink sink(logged);
  engine::Engine engine({.fixedStep = 1.0 / 64});
  engine.loadScene("q", [](engine::Scene& s) { s.createObject("c").addComponent<Counter>(); });

  constexpr int kThreads = 4, kPerThread = 500;
  std::vector<std::vector<int>> received(kThreads);
  const auto mainThread = std::this_thread::get_id();
  std::atomic<bool> offMain{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        engine.mainThread().post([&, t, i] {
          if (std::this_thread::get_id() != mainThread) offMain = true;
          received[static_cast<size_t>(t)].push_back(i);  // game state: main thread only
        });
        engine::log().info("worker {} posted {}", t, i);
      }
    });
  auto allReceived = [&] {
    for (const auto& r : received)
      if (r.size() != kPerThread) return false;
    return true;
  };
  // Steps while the workers are still posting, so posting and draining overlap. The bound turns a
  // lost callback into a failed size check below instead of an endless loop.
  for (int guard = 0; guard < 1'000'000 && !allReceived(); ++guard)
    engine.step();
  for (auto& th : threads)
    th.join();

  EXPECT_FALSE(offMain);
  for (const auto& r : received) {
    ASSERT_EQ(r.size(), static_cast<size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i)
      ASSERT_EQ(r[static_cast<size_t>(i)], i);
  }
  // 4 x 500 = 2000 worker lines and nothing else: an error logged by the engine would break the
  // count too.
  EXPECT_EQ(logged->lines().size(), static_cast<size_t>(kThreads * kPerThread));
}

TEST(MainThreadQueue, APostedCallbackRunsBeforeThatFramesUpdatesAndErrorsAreGuarded) {
  auto logged = std::make_shared<engine::MemorySink>();
  engine::ScopedSink sink(logged);
  engine::Engine engine({.fixedStep = 1.0 / 64});
  Counter* counter = nullptr;
  engine.loadScene(
      "q", [&](engine::Scene& s) { counter = &s.createObject("c").addComponent<Counter>(); });
  int updatesWhenRun = -1;
  // Joined before the step, so both callbacks are already queued when the frame begins.
  std::thread([&] {
    engine.mainThread().post([&] { updatesWhenRun = counter->updates; });
    engine.mainThread().post([] { throw engine::ArgumentError("from a worker's callback"); });
  }).join();
  engine.step();
  EXPECT_EQ(updatesWhenRun, 0);
  EXPECT_EQ(counter->updates, 1);
  // The exception became one error line, and the update counted above shows that the frame went on
  // after it.
  EXPECT_EQ(logged->errors(),
            (std::vector<std::string>{"ArgumentError: from a worker's callback"}));
}

}  // namespace
