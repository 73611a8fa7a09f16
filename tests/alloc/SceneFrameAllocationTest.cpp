/*
 * Loads a small scene from JSON text and checks that 120 frames of event-driven callbacks make no
 * allocation. In a frame the clip calls SendEvent on the relay, which the scene wires to two
 * SetSpeed calls on the Spinner, with 45 and then 90. The 30 frames run before the counter exists
 * keep loading and first-use allocations out of the count.
 */
#include <gtest/gtest.h>

#include "alloc/AllocationCounter.h"
#include "engine/reflection/Registration.h"
#include "engine/scene/SceneLoader.h"
#include "shell/AnimationEvent.h"
#include "support/EngineFixture.h"

namespace {

// Fires the relay's event every frame, as an animation clip would.
class Clip : public engine::Component {
 public:
  engine::Ref<Umbral::Systems::AnimationEvent> relay;
  std::string event = "Tick";
  void onUpdate() override { relay->SendEvent(event); }
};

// Registration runs during static initialisation, so the name AllocTestClip is known before the
// test's loader meets it.
[[maybe_unused]] const auto kClip = engine::registerComponent<Clip>("AllocTestClip", [](auto& t) {
  t.field("relay", &Clip::relay);
  t.field("event", &Clip::event);
});

class SceneFrameAllocation : public test::EngineFixture {};

// Callbacks wired in data run with their arguments decoded once, at load.
TEST_F(SceneFrameAllocation, CallbacksFromSceneDataAllocateNothingInSteadyFrames) {
  const char* text = R"({"objects": [
    {"name": "Relay", "components": [{"type": "AnimationEvent", "fields": {"AnimationEvents": [
      {"EventCallName": "Tick", "CallEvent": [
        {"object": "Wheel", "component": "Spinner", "operation": "SetSpeed", "args": [45]},
        {"object": "Wheel", "component": "Spinner", "operation": "SetSpeed", "args": [90]}]}]}}]},
    {"name": "Wheel", "components": [{"type": "Spinner"}]},
    {"name": "Clip", "components": [{"type": "AllocTestClip", "fields": {"relay": "Relay"}}]}]})";
  engine::loadSceneJson(engine, engine::parseSceneText(text, "alloc.json"), "alloc.json", nullptr);
  frames(30);

  test::AllocationCounter counter;
  frames(120);
  EXPECT_EQ(counter.count(), 0u);
  EXPECT_TRUE(logged->errors().empty());
}

}  // namespace
