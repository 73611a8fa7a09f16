#pragma once
// A running engine at a fixed step of 1/64 s (exact in binary), with the log captured.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"

namespace test {

class EngineFixture : public ::testing::Test {
 protected:
  static constexpr double kStep = 1.0 / 64.0;

  std::shared_ptr<engine::MemorySink> logged = std::make_shared<engine::MemorySink>();
  engine::ScopedSink sink{logged};
  engine::Engine engine{{.fixedStep = kStep}};

  // Unload while the members of derived fixtures that hooks may touch are still alive.
  void TearDown() override { engine.unloadScene(); }

  // Loads a scene built by `build` (creation hooks run before this returns).
  template <class Build>
  engine::Scene& load(Build&& build) {
    engine.loadScene("Test", std::forward<Build>(build));
    return *engine.scene();
  }
  engine::Scene& emptyScene() {
    return load([](engine::Scene&) {});
  }
  void frames(int n) { engine.runFrames(n); }
};

}  // namespace test
