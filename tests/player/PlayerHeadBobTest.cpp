// The head bob through the controller: the project's bob clips on two clip players under the
// camera holder, chosen by speed and running on the ground, idle in the air, left alone while
// the camera shakes; and what the clips do to the view.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/ClipPlayer.h"
#include "support/PlayerFixture.h"
#include "support/ProjectAssets.h"

namespace {

using Access = PlayerControllerTestAccess;
using engine::Key;
using engine::Vec3;

// Runs the controller against two clip players and reads back which clip each one shows. Both
// pointers are borrowed from components on scene objects and stay null until spawnWithBob, so each
// test calls that before it steps a frame.
class HeadBob : public test::Player {
 protected:
  std::unique_ptr<engine::AnimationSystem> animation;
  engine::ClipPlayer* camera = nullptr;
  engine::ClipPlayer* arms = nullptr;

  void SetUp() override {
    test::Player::SetUp();
    animation = std::make_unique<engine::AnimationSystem>(engine);
  }
  // The base tears down first, so the animation system outlives whatever that call destroys.
  void TearDown() override {
    test::Player::TearDown();
    animation.reset();
  }
  // The players hang under cameraHolder, which has to exist before bobPlayer dereferences it. Both
  // are handed to the controller before the first frame, the one that sets wrap mode and speeds.
  void spawnWithBob(Vec3 feet) {
    spawn(feet);
    rig();
    camera = &bobPlayer("CameraBob", {"CameraIdle", "CameraWalk", "CameraRun"});
    arms = &bobPlayer("ArmsBob", {"ArmsIdle", "ArmsBreath", "ArmsWalk", "ArmsRun"});
    player->cameraHeadBob.cameraAnimations = camera;
    player->armsHeadBob.armsAnimations = arms;
  }
  engine::ClipPlayer& bobPlayer(const char* name, std::initializer_list<const char*> clips) {
    auto& o = scene().createObject(name, &cameraHolder->gameObject());
    auto& p = o.addComponent<engine::ClipPlayer>();
    // Nothing starts by itself, so a clip that gains weight was started by the controller.
    p.playAutomatically = false;
    for (const char* c : clips)
      p.addClip(test::clipAsset(std::string("animation/bob/") + c + ".clip.json"));
    return p;
  }
  // The clip a player has faded all the way in, or "" while fading or stopped.
  static std::string showing(const engine::ClipPlayer& p,
                             std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (p.weight(n) > 0.999f) return n;
    // Halfway through a crossfade two clips may weigh 0.5 each and neither passes 0.999. A test
    // that steps too few frames therefore compares against "" and fails, instead of passing on a
    // half-faded clip.
    return "";
  }
  std::string cameraClip() const {
    return showing(*camera, {"CameraIdle", "CameraWalk", "CameraRun"});
  }
  std::string armsClip() const {
    return showing(*arms, {"ArmsIdle", "ArmsBreath", "ArmsWalk", "ArmsRun"});
  }
};

TEST_F(HeadBob, TheFirstFrameLoopsTheClipsAtTheirSpeeds) {
  spawnWithBob({0, 0.02f, 0});
  player->cameraHeadBob.walkAnimSpeed = 1.5f;
  player->armsHeadBob.breathAnimSpeed = 0.5f;
  frames(1);
  EXPECT_EQ(camera->wrapMode(), engine::WrapMode::Loop);
  EXPECT_EQ(arms->wrapMode(), engine::WrapMode::Loop);
  EXPECT_FLOAT_EQ(camera->speed("CameraWalk"), 1.5f);
  EXPECT_FLOAT_EQ(arms->speed("ArmsBreath"), 0.5f);
  // The run speed is not set above, so this reads its default.
  EXPECT_FLOAT_EQ(arms->speed("ArmsRun"), 1);
}

TEST_F(HeadBob, ClipsFollowSpeedRunningAndAir) {
  spawnWithBob({0, 0.02f, 0});
  // At 64 frames a second this is 0.75 s, time to drop the last 2 cm and fade the first clips in.
  frames(48);
  EXPECT_EQ(armsClip(), "ArmsBreath") << "standing still";
  EXPECT_EQ(cameraClip(), "CameraIdle");
  player->steadyArms = true;
  frames(32);
  EXPECT_EQ(armsClip(), "ArmsIdle") << "held steady";
  player->steadyArms = false;
  hold(Key::W);
  frames(64);
  EXPECT_EQ(armsClip(), "ArmsWalk") << "walking at 3 m/s";
  EXPECT_EQ(cameraClip(), "CameraWalk");
  hold(Key::LeftShift);
  frames(64);
  EXPECT_EQ(armsClip(), "ArmsRun") << "running above the walking speed";
  EXPECT_EQ(cameraClip(), "CameraRun");
  release(Key::LeftShift);
  release(Key::W);
  frames(48);
  // In the air, idle whatever the speed.
  player->transform().setPosition({0, 30, 0});
  // Drops the velocity left from the ground, so the fall starts from rest; half a second of it
  // uses up only a few of the 30 m.
  Access::moveDirection(*player) = {0, 0, 0};
  frames(32);
  EXPECT_FALSE(Access::grounded(*player));
  EXPECT_EQ(armsClip(), "ArmsIdle") << "airborne";
  EXPECT_EQ(cameraClip(), "CameraIdle");
}

TEST_F(HeadBob, AShakingCameraLeavesTheClipsAloneOnTheGroundAndInTheAirButNotOnALadder) {
  spawnWithBob({0, 0.02f, 0});
  frames(48);
  // The breath clip must be fully in before the shake starts. Walking would choose ArmsWalk and
  // the air ArmsIdle, so finding ArmsBreath later proves that neither choice was made.
  ASSERT_EQ(armsClip(), "ArmsBreath");
  player->shakeCamera = true;
  hold(Key::W);
  frames(64);
  EXPECT_EQ(armsClip(), "ArmsBreath") << "walking, but shaking";
  player->transform().setPosition({0, 30, 0});
  frames(32);
  EXPECT_EQ(armsClip(), "ArmsBreath") << "airborne, but shaking";
  player->movementState = PlayerController::MovementState::Ladder;
  frames(32);
  EXPECT_EQ(armsClip(), "ArmsIdle") << "on a ladder the idle clips play, shaking or not";
  // The camera already showed this clip while standing; the change of the arms above is what
  // proves the ladder's choice.
  EXPECT_EQ(cameraClip(), "CameraIdle");
}

TEST_F(HeadBob, TheWalkDipsTheViewAFewCentimetresTwiceAStepCycleAndTheRunMore) {
  spawnWithBob({0, 0.02f, 0});
  settle();
  hold(Key::W);
  frames(64);
  // Steps n frames, returns the lowest height seen and writes the number of dips to the caller's
  // counter. The height is local to the camera holder, so the player's own movement does not enter
  // it.
  auto sweep = [&](int n, int& dips) {
    float previous = camera->transform().localPosition().y, lowest = previous;
    bool falling = false;
    dips = 0;
    for (int i = 0; i < n; ++i) {
      frames(1);
      const float y = camera->transform().localPosition().y;
      lowest = std::min(lowest, y);
      if (falling && y > previous) ++dips;  // a lowest point just passed
      // Heights of -0.01, -0.03, -0.02 count one dip: the second sets falling, the third rises and
      // counts, then clears it, so the rest of the climb adds nothing.
      falling = y < previous;
      previous = y;
    }
    return lowest;
  };
  int walkDips = 0, runDips = 0;
  const float walk = sweep(64, walkDips);  // one second of walking
  hold(Key::LeftShift);
  // A second for the speed to rise and the run clip to fade in, so the sweep does not mix walk and
  // run.
  frames(64);
  const float run = sweep(64, runDips);
  EXPECT_LT(walk, -0.02f);
  EXPECT_GT(walk, -0.05f) << "a few centimetres";
  EXPECT_EQ(walkDips, 2) << "two steps a second";
  EXPECT_LT(run, walk) << "running bobs deeper";
  EXPECT_GE(runDips, 2);
  EXPECT_GT(runDips, walkDips) << "and faster";
}

}  // namespace
