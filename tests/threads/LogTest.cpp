/*
 * Checks that a log written from four threads at once keeps each line whole and loses none, while
 * other sinks are attached and detached on those same threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace {

TEST(Log, LinesFromManyThreadsArriveWholeAndSinksComeAndGo) {
  auto kept = std::make_shared<engine::MemorySink>();
  engine::ScopedSink sink(kept);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 1000; ++i) {
        if (i % 2)
          engine::log().info("thread {0} line {1}", t, i);
        else
          engine::log().error("thread {0} line {1}", t, i);
        // Attached and detached again within this one statement, ten times per thread, so the set
        // of sinks changes while other threads log.
        if (i % 100 == 0) engine::ScopedSink transient(std::make_shared<engine::MemorySink>());
      }
    });
  for (auto& th : threads)
    th.join();
  const auto lines = kept->lines();
  ASSERT_EQ(lines.size(), 4000u);
  size_t errors = 0;
  for (const auto& l : lines) {
    EXPECT_TRUE(l.text.starts_with("thread ")) << l.text;
    errors += l.level == engine::LogLevel::Error;
  }
  EXPECT_EQ(errors, 2000u);
}

}  // namespace
