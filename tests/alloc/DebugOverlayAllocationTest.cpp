/*
 * Loads the player rig into a headless engine, shows and hides the debug overlay by simulated key
 * presses, then counts heap allocations over 120 frames with the overlay hidden. The subsystems
 * attach to the engine before the scene is loaded, and the overlay is built last on their
 * renderer. Where no headless GL context can be made, the test is skipped rather than failed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "alloc/AllocationCounter.h"
#include "app/DebugOverlay.h"
#include "engine/render/GlContext.h"
#include "engine/runtime/Subsystems.h"
#include "engine/scene/SceneLoader.h"
#include "support/EngineFixture.h"

namespace {

// The player rig drawn every frame with the overlay there but hidden: shown once with F3 and
// hidden again during the warm-up, it builds and draws nothing, and no step is timed.
TEST(DebugOverlayAllocation, HiddenItAddsNothingToASteadyFrame) {
  const auto logged = std::make_shared<engine::MemorySink>();
  const engine::ScopedSink sink(logged);
  engine::Engine engine({.fixedStep = 1.0 / 64});
  std::unique_ptr<engine::Subsystems> systems;
  try {
    systems = std::make_unique<engine::Subsystems>(
        engine,
        engine::SubsystemSettings{.audio = {.backend = engine::AudioBackend::Loopback},
                                  .render = engine::RenderSettings{.width = 320, .height = 180}});
  } catch (const engine::NoHeadlessGlError& e) {
    GTEST_SKIP() << e.what();
  }
  const std::string assets = std::string(UMBRAL_SOURCE_DIR) + "/assets";
  engine::loadSceneFile(engine, assets + "/scenes/player-rig.json",
                        std::make_shared<engine::AssetDatabase>(assets));
  {
    app::DebugOverlay overlay(engine, *systems->renderer(), false);
    // A press takes two steps, one with the key down and one with it up, so the next call is a new
    // press and not a key still held.
    auto pressF3 = [&] {
      engine.input().keyDown(engine::Key::F3);
      engine.step();
      engine.input().keyUp(engine::Key::F3);
      engine.step();
    };
    engine.runFrames(30);
    pressF3();
    EXPECT_TRUE(overlay.visible());
    engine.runFrames(30);
    EXPECT_GT(overlay.panelSize().x, 0) << "the panel was built while shown";
    pressF3();
    ASSERT_FALSE(overlay.visible());
    EXPECT_FALSE(engine.stepTiming());
    engine.runFrames(30);

    test::ignoreAllocationsFrom("_dri.so");
    test::AllocationCounter counter;
    engine.runFrames(120);
    EXPECT_EQ(counter.count(), 0u);
  }
  // The overlay was given a reference to the renderer, so the subsystems go only after its scope
  // has closed.
  systems.reset();
}

}  // namespace
