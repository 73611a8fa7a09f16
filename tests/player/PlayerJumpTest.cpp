// Jumping, falling, landing and flight through real physics: the controller on a floor and on
// ledges, pressed by keys, with kickback holders that keep the kick they are given and a
// footsteps stand-in that counts landing steps.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundReports.h"
#include "support/PlayerFixture.h"

namespace {

using Access = PlayerControllerTestAccess;
using engine::Key;
using engine::Vec3;
using Stance = PlayerController::CharacterState;
using test::Player;
constexpr float kDt = 1.0f / 64;

std::shared_ptr<const engine::AudioClip> tone(const char* name, double seconds) {
  return std::make_shared<engine::AudioClip>(
      name, 1, 8000, std::vector<int16_t>(static_cast<size_t>(seconds * 8000), 1000));
}

// The highest point of the discrete arc: gravity joins the velocity before each move.
float discretePeak(float takeOff, float g, float dt) {
  float v = takeOff, y = 0, top = 0;
  while (v > 0) {
    v += g * dt;
    y += v * dt;
    top = std::max(top, y);
  }
  return top;
}

class Jump : public Player {
 protected:
  // The kick left in the still holders, as Euler degrees in -180..180.
  Vec3 kick() const {
    Vec3 e = engine::eulerFromQuat(baseHolder->localRotation());
    for (float* a : {&e.x, &e.y, &e.z})
      if (*a > 180) *a -= 360;
    return e;
  }
  int oneShotObjects() {
    int n = 0;
    for (engine::GameObject* o : scene().roots())
      n += o->name() == "OneShotAudio";
    return n;
  }
};

TEST_F(Jump, PeaksAtItsHeightAndLandsWhereTheTakeOffVelocitySays) {
  spawn({0, 0.02f, 0});
  rig();
  player->basicSettings.jumpHeight = 1.2f;
  settle();
  hold(Key::W);
  frames(48);  // at walking speed
  const Vec3 takeOff = feet();
  tap(Key::Space);
  float top = takeOff.y;
  int airborne = 0;
  while (!Access::grounded(*player) || airborne == 0) {
    top = std::max(top, feet().y);
    ++airborne;
    frames(1);
    ASSERT_LT(airborne, 200);
  }
  const float g = Access::gravity(*player);
  const float v = std::sqrt(2 * 1.2f * -g);
  EXPECT_NEAR(top - takeOff.y, discretePeak(v, g, kDt), 0.01f);
  EXPECT_NEAR(top - takeOff.y, 1.2f, 0.06f) << "the continuous arc's peak, less a step's rise";
  // In the air the take-off velocity carries on: 3 m/s for the arc's time, 2v / |g|.
  EXPECT_NEAR(feet().z - takeOff.z, 3 * 2 * v / -g, 0.1f);
  EXPECT_NEAR(feet().y, takeOff.y, 0.03f) << "back on the floor";
  frames(1);  // the landing is the next ground step's
  EXPECT_EQ(footsteps->landings, 1) << "a 1.2 m jump lands softly";
}

TEST_F(Jump, HoldingTheKeyJumpsAgainAtEveryLanding) {
  spawn({0, 0.02f, 0});
  rig();
  player->basicSettings.jumpHeight = 0.5f;
  settle();
  hold(Key::Space);
  int takeOffs = 0, groundedFrames = 0;
  bool wasGrounded = true;
  for (int i = 0; i < 192; ++i) {
    frames(1);
    const bool grounded = Access::grounded(*player);
    groundedFrames += grounded;
    takeOffs += wasGrounded && !grounded;
    wasGrounded = grounded;
  }
  // Each arc of a 0.5 m jump lasts about 0.45 s; one grounded frame between them.
  EXPECT_GE(takeOffs, 6);
  EXPECT_LE(groundedFrames, takeOffs + 1) << "it takes off in the frame after each landing";
  release(Key::Space);
  frames(64);
  EXPECT_TRUE(Access::grounded(*player));
}

TEST_F(Jump, InWaterTheJumpIsLowerAndMakesNoSound) {
  struct Case {
    bool inWater;
    float height;
    int sounds;
  };
  for (Case c : {Case{false, 1.2f, 1}, Case{true, 0.8f, 0}}) {
    reset();
    spawn({0, 0.02f, 0});
    rig();
    player->basicSettings.jumpHeight = 1.2f;
    player->basicSettings.waterJumpHeight = 0.8f;
    player->controllerFeatures.enableJumpSounds = true;
    player->jumpSounds = {tone("jump", 0.25)};
    player->isInWater = c.inWater;
    engine::SoundRecorder sounds;
    engine::ScopedSoundObserver observing(sounds);
    settle();
    const float start = feet().y;
    tap(Key::Space);
    EXPECT_EQ(oneShotObjects(), c.sounds);
    float top = start;
    for (int i = 0; i < 64; ++i) {
      frames(1);
      top = std::max(top, feet().y);
    }
    const float g = Access::gravity(*player);
    EXPECT_NEAR(top - start, discretePeak(std::sqrt(2 * c.height * -g), g, kDt), 0.01f)
        << (c.inWater ? "in water" : "on land");
    EXPECT_EQ(static_cast<int>(sounds.entries().size()), c.sounds);
    if (c.sounds) {
      EXPECT_EQ(sounds.entries()[0].source, "OneShotAudio");
      EXPECT_EQ(sounds.entries()[0].clip, "jump");
      EXPECT_EQ(oneShotObjects(), 0) << "the sound's object is gone once it has played";
    }
  }
}

TEST_F(Jump, JumpSoundsNeverRepeatOneAfterTheOther) {
  spawn({0, 0.02f, 0});
  rig();
  player->basicSettings.jumpHeight = 0.3f;
  player->controllerFeatures.enableJumpSounds = true;
  player->jumpSounds = {tone("a", 0.1), tone("b", 0.1), tone("c", 0.1)};
  engine::SoundRecorder sounds;
  engine::ScopedSoundObserver observing(sounds);
  settle();
  hold(Key::Space);
  frames(640);
  ASSERT_GE(sounds.entries().size(), 20u);
  for (size_t i = 1; i < sounds.entries().size(); ++i)
    EXPECT_NE(sounds.entries()[i].clip, sounds.entries()[i - 1].clip) << "jump " << i;
}

TEST_F(Jump, CrouchedTheKeyStandsUpFirstGivenRoomAndThenJumps) {
  for (bool ceiling : {false, true}) {
    reset();
    // A low roof leaves 1.5 m over the capsule's bottom: room to crouch, not to stand.
    if (ceiling) box("Roof", {0, 0.02f + 0.3f + 1.5f + 0.5f, 0}, {6, 1, 6});
    spawn({0, 0.02f, 0});
    rig();
    player->SetPlayerState(Stance::Crouch);
    settle();
    hold(Key::Space);
    frames(1);
    if (ceiling) {
      EXPECT_EQ(player->characterState, Stance::Crouch) << "no room: nothing happens";
      EXPECT_FALSE(Access::antiSpam(*player)) << "and no lockout";
      frames(30);
      EXPECT_TRUE(Access::grounded(*player));
      continue;
    }
    EXPECT_EQ(player->characterState, Stance::Stand);
    EXPECT_TRUE(Access::antiSpam(*player));
    EXPECT_TRUE(Access::grounded(*player)) << "no jump in the frame that stands up";
    frames(1);
    EXPECT_GT(Access::moveDirection(*player).y, 5) << "the next ground step jumps";
    release(Key::Space);
  }
}

// Walks off ledges of 5 and 10 m in each stance and reads the landing: the landing steps, and
// the kick the still holders keep. Standing the threshold is 8 m, crouched and prone 4 m.
TEST_F(Jump, LedgeDropsLandSoftOrHardByHeightAndStance) {
  struct Case {
    float height;
    Stance stance;
    int steps;
    float pitch;  // degrees of the kick; 0 for none
  } cases[] = {
      {5, Stance::Stand, 1, 7},   {5, Stance::Crouch, 1, 12}, {5, Stance::Prone, 0, 12},
      {10, Stance::Stand, 1, 12}, {10, Stance::Prone, 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " m, stance " << static_cast<int>(c.stance));
    reset();
    ledge(c.height, -3, 0.5f);
    spawn({0, c.height + 0.02f, 0});
    rig();
    player->SetPlayerState(c.stance);
    settle();
    hold(Key::W);
    for (int i = 0; i < 400 && footsteps->landings + std::abs(kick().x) == 0; ++i)
      frames(1);
    release(Key::W);
    frames(16);  // the kick rises over 0.1 to 0.15 s
    // Measured to the last airborne frame, which is up to a frame's fall above the ground.
    const float fall = Access::motion(*player).fallDistance;
    EXPECT_LT(fall, c.height);
    EXPECT_GT(fall, c.height - 0.5f);
    EXPECT_EQ(footsteps->landings, c.steps);
    EXPECT_NEAR(kick().x, c.pitch, 1e-3f);
    EXPECT_LE(std::abs(kick().y), c.pitch == 7 ? 1.0f : 2.0f) << "the small random turn";
    EXPECT_NEAR(weaponHolder->localRotation().w, baseHolder->localRotation().w, 1e-6f)
        << "both holders turn to the same end";
  }
}

TEST_F(Jump, AFallOfExactlyTheThresholdGivesNoReaction) {
  // Between the landing move and the landing check, the threshold is set to exactly the height
  // the check will measure; a millimetre less lands hard.
  for (float less : {0.0f, 1e-3f}) {
    reset();
    ledge(5, -3, 0.5f);
    spawn({0, 5.02f, 0});
    rig();
    frames(64);  // and the keyboard's axis back at rest from the case before
    hold(Key::W);
    bool wasAirborne = false;
    for (int i = 0; i < 200 && !(wasAirborne && Access::grounded(*player)); ++i) {
      wasAirborne = wasAirborne || !Access::grounded(*player);
      frames(1);
    }
    release(Key::W);
    PlayerMotion& m = Access::motion(*player);
    ASSERT_TRUE(m.isFalling) << "landed, not yet checked";
    // The check reads the threshold the stance step wrote in the frame before; a run-out off
    // the ledge's edge may put the check off by a frame or two.
    for (int i = 0; i < 8 && m.isFalling; ++i) {
      m.fallDamageThreshold = m.highestPoint - m.currPosition.y - less;
      frames(1);
    }
    ASSERT_FALSE(m.isFalling);
    frames(16);
    EXPECT_EQ(footsteps->landings, less > 0 ? 1 : 0) << "threshold less " << less;
    EXPECT_NEAR(kick().x, less > 0 ? 12 : 0, 1e-3f) << "threshold less " << less;
  }
}

TEST_F(Jump, AFallIsMeasuredFromTheTopOfTheArc) {
  // A jump from the floor onto nothing higher: the fall is the arc's height, not the height
  // the player left the ground at.
  spawn({0, 0.02f, 0});
  rig();
  player->basicSettings.jumpHeight = 2;
  settle();
  tap(Key::Space);
  frames(96);
  const float g = Access::gravity(*player);
  EXPECT_NEAR(Access::motion(*player).fallDistance, discretePeak(std::sqrt(2 * 2 * -g), g, kDt),
              0.12f);
}

TEST_F(Jump, WithoutKickbackHoldersALandingSaysSoOnce) {
  ledge(5, -3, 0.5f);
  spawn({0, 5.02f, 0});
  settle();
  hold(Key::W);
  frames(120);
  player->transform().setPosition({0, 6.02f, -1});  // and again
  frames(120);
  int said = 0;
  for (const std::string& e : logged->errors())
    said += e.find("needs both baseKickback and weaponKickback") != std::string::npos;
  EXPECT_EQ(said, 1);
}

TEST_F(Jump, WithAirControlTheInputSteersInTheAir) {
  for (bool airControl : {false, true}) {
    reset();
    spawn({0, 0.02f, 0});
    rig();
    player->controllerFeatures.airControl = airControl;
    player->basicSettings.jumpHeight = 2;
    settle();
    tap(Key::Space);
    frames(2);
    hold(Key::D);  // only once airborne
    frames(40);
    release(Key::D);
    EXPECT_EQ(feet().x > 0.5f, airControl) << "air control " << airControl;
  }
}

// ---------------------------------------------------------------------------------------------
// Flight
// ---------------------------------------------------------------------------------------------

TEST_F(Jump, FlightHoversOffALedgeKeepsItsDriftAndEndsOnTheGround) {
  ledge(5, -3, 0.5f);
  spawn({0, 5.02f, 0});
  rig();
  player->controllerFeatures.enableFly = true;
  settle();
  EXPECT_FALSE(Access::motion(*player).flyControl) << "on the ground";
  hold(Key::W);
  int frames_ = 0;
  while (!Access::motion(*player).flyControl && frames_++ < 100)
    frames(1);
  ASSERT_TRUE(Access::motion(*player).flyControl) << "stepping off the ledge flies";
  frames(128);
  release(Key::W);
  // The walk's downward velocity eases out over the first fifth of a second or so.
  EXPECT_GT(feet().y, 4.3f) << "hovering, not falling";
  // Released (the axis falls back to 0 within a third of a second), the drift keeps the last
  // steering: two later seconds cover the same way forward, and the height sinks slowly.
  frames(96);
  const Vec3 a = feet();
  frames(64);
  const Vec3 b = feet();
  frames(64);
  const Vec3 c = feet();
  EXPECT_GT(b.z - a.z, 1.0f) << "the drift goes on";
  EXPECT_NEAR(c.z - b.z, b.z - a.z, 1e-3f) << "at the same speed";
  EXPECT_LT(c.y, b.y) << "a slow sink";
  EXPECT_NEAR(c.y - b.y, -0.025f, 0.01f) << "of about 2.5 cm a second";
  const Vec3 after = c;
  // Flight never comes down by itself; put on the floor, the player stops flying.
  player->transform().setPosition({0, 1.02f, after.z});
  frames(2);
  EXPECT_FALSE(Access::motion(*player).flyControl);
  EXPECT_EQ(Access::motion(*player).flyDirection, Vec3(0, 0, 0));
}

}  // namespace
