// Steady frames of the visible body allocate nothing: walking, crouching and turning with the
// spine bent and the mesh skinned, and the ragdoll lying after death.

#include <gtest/gtest.h>

#include "alloc/AllocationCounter.h"
#include "feedback/HealthManager.h"
#include "support/BodyRig.h"
#include "support/RuntimeFixture.h"

namespace {

class BodyAllocation : public test::RuntimeFixture {
 protected:
  void TearDown() override {
    // The device type is process-wide: leave the default (Mobile) for the tests that follow.
    loadText(R"({"objects": [{"name": "S", "components": [
        {"type": "First_Person_Controller_Manager"}]}]})");
    RuntimeFixture::TearDown();
  }
};

TEST_F(BodyAllocation, WalkingAndRagdollFramesAllocateNothing) {
  loadText(test::bodyRigText({.bodyFields = R"("AdjustSmooth": 10, "TurnSmooth": 10,
      "angledBody": true, "minAngleBody": -30, "maxAngleBody": 30, "minBodyMaxDeadzone": -60,
      "maxBodyMaxDeadzone": 60, "spineMaxRotation": [-70, 70], "rotateBodySpeed": 4,
      "SpineBones": [{"Bone": "Player/Body/Model/Hips/Spine", "WeightMin": 0.2, "WeightMax": 0.6}],
      "ragdollDeath": true, "CameraRoot": "Player/Holder",
      "NewDeathCamParent": "Player/Body/Model/Hips/Spine/Head")",
                              .skin = true}));
  auto& in = engine.input();
  const auto play = [&](int n) {
    for (int i = 0; i < n; ++i) {
      in.setAxisOverride("Vertical", (i / 64) % 2 ? 1.0f : 0.0f);
      in.setAxisOverride("Horizontal", (i / 96) % 2 ? -0.5f : 0.0f);
      if (i % 128 == 0) in.keyDown(engine::Key::LeftControl);
      if (i % 128 == 1) in.keyUp(engine::Key::LeftControl);
      in.mouseMoved({(i / 32) % 2 ? 40.0f : -40.0f, 0});
      frames(1);
    }
  };
  play(512);  // warm-up: the animator binds its clips
  // The walk's footstep events find no footsteps component on this model: reported once.
  logged->clear();
  {
    test::AllocationCounter counter;
    play(512);
    EXPECT_EQ(counter.count(), 0u);
  }
  EXPECT_TRUE(logged->errors().empty());
  engine.scene()->findByPath("Player")->getComponent<Umbral::Player::HealthManager>()->isDead =
      true;
  // The death: the camera rig changes parents, the parts join the world and settle on the
  // floor (the solver's lists grow to the most contacts they meet).
  frames(320);
  {
    test::AllocationCounter counter;
    frames(256);
    EXPECT_EQ(counter.count(), 0u);
  }
}

}  // namespace
