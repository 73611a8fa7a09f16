/*
 * Checks that a scene of a thousand busy components runs its steady frames without a heap
 * allocation. A first test shows that the counter notices a single allocation, so that a count of
 * zero means something. The second builds the scene, holds a key, runs warm-up frames and only
 * then starts counting.
 */
#include <gtest/gtest.h>

#include "alloc/AllocationCounter.h"
#include "engine/core/Ref.h"
#include "shell/ScriptManager.h"
#include "support/EngineFixture.h"

namespace {

// Has no behaviour; it exists to be found by the lookup in onLateUpdate.
struct Looker : engine::Component {};

// Per-frame work of the kind game components do: time, input, references, lookups, routines.
class Busy : public engine::Component {
 public:
  engine::Ref<engine::GameObject> other;
  float acc = 0;
  void onStart() override { startRoutine(pulse()); }
  void onUpdate() override {
    acc += engine::time().deltaTime() + engine::input().getAxis("Horizontal");
    if (other) acc += other->transform().position().x;
    transform().setLocalEulerAngles({0, acc, 0});
  }
  void onLateUpdate() override {
    auto& manager = Umbral::Systems::ScriptManager::Instance();
    if (manager.C<Looker>()) acc += 1;
  }

 private:
  // Starts a short-lived routine every few frames, as landing kicks and lockouts do.
  engine::Routine pulse() {
    // Never ends, so routines keep starting during the counted frames. Each blip finishes by
    // itself after two waits.
    for (;;) {
      co_await engine::WaitSeconds{0.05f};
      startRoutine(blip());
    }
  }
  engine::Routine blip() {
    co_await engine::NextFrame{};
    co_await engine::EndOfFrame{};
  }
};

class CoreFrameAllocation : public test::EngineFixture {};

TEST(AllocationCounter, SeesAnAllocation) {
  test::AllocationCounter counter;
  auto p = std::make_unique<int>(1);
  EXPECT_EQ(counter.count(), 1u) << "without this the zero below would prove nothing";
}

TEST_F(CoreFrameAllocation, SteadyFramesOfAThousandObjectsAllocateNothing) {
  load([](engine::Scene& s) {
    auto& holder = s.createObject("CameraHolder");
    holder.addComponent<Umbral::Systems::ScriptManager>();
    s.createObject("Look", &holder).addComponent<Looker>();
    engine::GameObject* previous = &holder;
    for (int i = 0; i < 1000; ++i) {
      // Every tenth object is a root and the others hang under the one before, giving chains ten
      // deep: obj0 to obj9, then obj10 begins the next.
      auto& o = s.createObject("obj" + std::to_string(i), i % 10 ? previous : nullptr);
      o.addComponent<Busy>().other = previous;
      previous = &o;
    }
  });
  // The key is never released, so it stays held through the warm-up and the counted frames.
  engine.input().keyDown(engine::Key::D);
  frames(60);  // warm up: pools, lists and caches reach their steady size

  test::AllocationCounter counter;
  frames(120);
  EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
