#include <gtest/gtest.h>

#include <cmath>

#include "controls/First_Person_Controller_Manager.h"
#include "controls/LongPressHandler.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Widget.h"
#include "player/PlayerController.h"
#include "support/PlayerFixture.h"

namespace {

using Access = PlayerControllerTestAccess;
using engine::Key;
using engine::Vec3;
using Stance = PlayerController::CharacterState;
using test::Player;
constexpr float kDt = 1.0f / 64;

TEST_F(Player, StandsStillOnFlatGroundWithTheAntiBumpMove) {
  spawn({0, 0.02f, 0});
  frames(1);
  EXPECT_EQ(player->movementSpeed, 0) << "the first frame takes the airborne branch";
  settle();
  const float speed = player->movementSpeed;
  EXPECT_EQ(speed, 3.0f) << "walking speed while standing";
  for (int i = 0; i < 30; ++i) {
    frames(1);
    EXPECT_TRUE(Access::grounded(*player));
    // The move: (0, (-0.75 x speed + gravity x dt) x dt, 0).
    EXPECT_FLOAT_EQ(Access::moveDirection(*player).y,
                    -0.75f * speed + Access::gravity(*player) * kDt);
  }
  EXPECT_NEAR(feet().y, 0, 0.03f);
  EXPECT_EQ(Access::gravity(*player), 2 * player->controllerSettings.baseGravity);
}

TEST_F(Player, GravityJoinsTheVelocityBeforeEachMove) {
  // From rest, frame k falls by k x g x dt²: gravity is added first, then the capsule moves.
  spawn({0, 5, 0});
  const int n = 10;
  frames(n);
  const float g = Access::gravity(*player);
  EXPECT_NEAR(feet().y, 5 + g * kDt * kDt * n * (n + 1) / 2, 1e-4f);
}

TEST_F(Player, WalksWithTheKeyboardAxesAndDiagonalsAreFaster) {
  struct Case {
    Key a, b;
    float expected;  // m covered in 1 s after the axis has ramped up
  };
  float straight = 0;
  for (Case c : {Case{Key::W, Key::None, 3.0f}, Case{Key::W, Key::D, 3.0f * std::sqrt(2.0f)}}) {
    reset();
    spawn({0, 0.02f, 0});
    settle();
    hold(c.a);
    if (c.b != Key::None) hold(c.b);
    frames(32);  // the axes reach 1 after a third of a second
    const Vec3 start = feet();
    frames(64);
    const float covered = glm::length(Vec3{feet().x - start.x, 0, feet().z - start.z});
    EXPECT_NEAR(covered, c.expected, 0.1f);
    if (c.b == Key::None) {
      straight = covered;
      EXPECT_GT(feet().z, start.z) << "forward is the player's facing, +z";
    } else {
      EXPECT_NEAR(covered / straight, std::sqrt(2.0f), 0.05f) << "the input is not normalised";
    }
    release(c.a);
    if (c.b != Key::None) release(c.b);
  }
}

TEST_F(Player, ForwardFollowsThePlayersYaw) {
  spawn({0, 0.02f, 0}, 90);
  settle();
  hold(Key::W);
  frames(64);
  EXPECT_GT(feet().x, 1.5f) << "turned right, forward is +x";
  EXPECT_NEAR(feet().z, 0, 0.05f);
}

TEST_F(Player, WithoutControlTheCapsuleStillFallsAndLands) {
  spawn({0, 3, 0});
  player->isControllable = false;
  hold(Key::W);
  frames(64);
  EXPECT_NEAR(feet().y, 0, 0.03f) << "fell and landed";
  EXPECT_NEAR(feet().z, 0, 1e-3f) << "no input taken";
  EXPECT_EQ(player->GetMovementValue(), engine::Vec2(0, 0));
}

TEST_F(Player, RunsOnlyForwardRisingGraduallyAndDroppingAtOnce) {
  spawn({0, 0.02f, 0});
  settle();
  hold(Key::LeftShift);
  hold(Key::D);  // sideways never runs
  frames(32);
  EXPECT_FALSE(player->isRunning);
  release(Key::D);
  hold(Key::W);
  frames(12);  // the axis passes 0.5 after 11 frames of 1/64 s at 3 per second
  ASSERT_TRUE(player->isRunning);
  const float before = player->movementSpeed;
  frames(8);
  EXPECT_NEAR(player->movementSpeed - before, 8.0f * 8 * kDt, 1e-4f) << "rises at 8 m/s²";
  frames(64);
  EXPECT_FLOAT_EQ(player->movementSpeed, 7) << "up to runSpeed and no further";
  release(Key::LeftShift);
  frames(1);
  EXPECT_FALSE(player->isRunning);
  EXPECT_FLOAT_EQ(player->movementSpeed, 3) << "back to walking in one frame";
}

TEST_F(Player, HoldingZoomSlowsToCrouchSpeedAndForbidsRunning) {
  spawn({0, 0.02f, 0});
  settle();
  engine.input().mouseButtonDown(1);
  hold(Key::W);
  hold(Key::LeftShift);
  frames(32);
  EXPECT_FALSE(player->isRunning);
  EXPECT_FLOAT_EQ(player->movementSpeed, 2);
  engine.input().mouseButtonUp(1);
  frames(1);
  EXPECT_TRUE(player->isRunning);
}

TEST_F(Player, CrouchAndProneNeedHeadroomAboveOnePointSix) {
  // The headroom is how far a sphere of the capsule's radius rises from the capsule's bottom
  // before it touches: the ceiling's underside is bottom + radius + headroom.
  struct Case {
    float ceiling;  // headroom in m; 0 for no ceiling
    bool standsBackUp;
  };
  for (Case c : {Case{0, true}, Case{1.7f, true}, Case{1.55f, false}}) {
    reset();
    spawn({0, 0.02f, 0});
    settle();
    tap(Key::P);
    frames(40);  // past the lockout
    ASSERT_EQ(player->characterState, Stance::Prone) << "prone needs no headroom";
    if (c.ceiling > 0) box("Ceiling", {0, 0.02f + 0.3f + c.ceiling + 0.5f, 0}, {6, 1, 6});
    tap(Key::LeftControl);
    frames(40);
    EXPECT_EQ(player->characterState, c.standsBackUp ? Stance::Crouch : Stance::Prone)
        << "ceiling " << c.ceiling;
    tap(Key::LeftControl);
    frames(40);
    EXPECT_EQ(player->characterState, c.standsBackUp ? Stance::Stand : Stance::Prone)
        << "ceiling " << c.ceiling;
  }
}

TEST_F(Player, TheLockoutSwallowsRequestsForHalfASecond) {
  spawn({0, 0.02f, 0});
  settle();
  tap(Key::LeftControl);
  EXPECT_EQ(player->characterState, Stance::Crouch);
  EXPECT_TRUE(Access::antiSpam(*player));
  frames(10);
  tap(Key::LeftControl);  // lost: during the lockout
  EXPECT_EQ(player->characterState, Stance::Crouch);
  frames(24);  // 0.5 s after the first request has passed
  EXPECT_FALSE(Access::antiSpam(*player));
  tap(Key::LeftControl);
  EXPECT_EQ(player->characterState, Stance::Stand);
}

TEST_F(Player, AProneRequestIsFollowedByACrouchRequestWhenProneIsOff) {
  spawn({0, 0.02f, 0});
  player->controllerFeatures.enableProne = false;
  settle();
  tap(Key::P);
  EXPECT_EQ(player->characterState, Stance::Stand) << "prone is switched off";
  frames(1);
  EXPECT_EQ(player->characterState, Stance::Crouch) << "the follow-up crouch request";
}

TEST_F(Player, TheStanceShapesTheCapsuleAtOnceAndTheCameraGradually) {
  spawn({0, 0.02f, 0});
  settle();
  tap(Key::LeftControl);
  engine::CharacterControl& capsule = player->CharacterControl();
  EXPECT_FLOAT_EQ(capsule.height(), 1.4f);
  EXPECT_EQ(capsule.center, Vec3(0, -0.3f, 0));
  int frames_ = 1;
  while (cameraHolder->localPosition().y > 0.2f + 1e-5f && frames_ < 100) {
    frames(1);
    ++frames_;
  }
  // 0.7 m at 3 m/s: about 0.23 s.
  EXPECT_NEAR(static_cast<float>(frames_) * kDt, 0.7f / 3, 2 * kDt);
  EXPECT_NEAR(feet().y, 0, 0.05f) << "the crouched capsule still stands on the floor";
}

TEST_F(Player, SetPlayerStateShapesAtOnceWithoutLockout) {
  spawn({0, 0.02f, 0});
  settle();
  player->SetPlayerState(Stance::Prone);
  EXPECT_EQ(player->characterState, Stance::Prone);
  EXPECT_FLOAT_EQ(player->CharacterControl().height(), 0.6f);
  EXPECT_FLOAT_EQ(cameraHolder->localPosition().y, -0.4f);
  EXPECT_FALSE(Access::antiSpam(*player));
}

TEST_F(Player, SlidesOnlyOnSlopesSteeperThanTheLimit) {
  // slideAngleLimit = 45 - 0.2 = 44.8 degrees. A box face tilted by exactly the limit measures
  // within 1e-4 degrees of it either way, so the table brackets the limit by 0.01.
  struct Case {
    float degrees;
    bool slides;
  };
  for (Case c : {Case{44.79f, false}, Case{44.81f, true}, Case{30, false}, Case{50, true}}) {
    reset();
    // A wide slab tilted about x, its surface through (0, 10, 0), well above the floor.
    const float a = c.degrees * engine::kDegToRad;
    box("Slope", {0, 10 - 0.5f * std::cos(a), 0.5f * std::sin(a)}, {20, 1, 60}, {-c.degrees, 0, 0});
    spawn({0, 10.6f, 0});
    bool slid = false;
    for (int i = 0; i < 40; ++i) {
      frames(1);
      slid = slid || player->sliding;
    }
    EXPECT_FLOAT_EQ(Access::slideAngleLimit(*player), 44.8f);
    EXPECT_EQ(slid, c.slides) << c.degrees << " degrees";
  }
}

TEST_F(Player, SlidesAreCappedAndTheRunOutCannotBeSteered) {
  // A 55 degree slope down towards -z onto the floor: the slab's surface passes through
  // (0, 0, 0) and rises towards +z.
  const float a = 55 * engine::kDegToRad;
  box("Slope", {0, -0.5f * std::cos(a), 0.5f * std::sin(a)}, {20, 1, 60}, {-55, 0, 0});
  spawn({0, 2.1f, 1.5f / std::tan(a)});
  player->slidingSettings.maxSlideSpeed = 6;
  hold(Key::D);  // sideways input: steers the slide, never the run-out
  bool slid = false, ranOut = false;
  for (int i = 0; i < 200; ++i) {
    frames(1);
    const Vec3 v = Access::moveDirection(*player);
    if (player->sliding) {
      slid = true;
      // The slide sets the speed before gravity adds to y: its horizontal part stays within it.
      EXPECT_LE(glm::length(Vec3{v.x, 0, v.z}), 6.0f + 1e-3f) << "frame " << i;
    } else if (slid && glm::length(Access::slideDirection(*player)) >
                           player->slidingSettings.maxAdditionalFriction) {
      ranOut = true;
      EXPECT_NEAR(v.x, 0, 1e-3f) << "no steering in the run-out, frame " << i;
    }
  }
  EXPECT_TRUE(slid);
  EXPECT_TRUE(ranOut) << "it left the slope fast enough to run out";
  EXPECT_GT(feet().x, 0.5f) << "once the run-out ended, the input walks again";
}

TEST_F(Player, AirborneWallContactsRicochet) {
  box("Wall", {0, 5, 3}, {10, 10, 1});  // near face at z = 2.5
  spawn({0, 5, 2.5f - 0.3f - 0.05f});
  frames(1);
  // Airborne, 10 m/s straight into the wall, rising at 1 m/s.
  Access::moveDirection(*player) = {0, 1, 10};
  frames(1);
  const Vec3 after = Access::moveDirection(*player);
  EXPECT_NEAR(after.z, -2, 1e-3f) << "2 m/s away from the wall";
  EXPECT_NEAR(after.x, 0, 1e-3f);
}

TEST_F(Player, ACeilingLeavesTheHorizontalVelocity) {
  box("Ceiling", {0, 4, 0}, {10, 1, 10});  // underside at 3.5
  spawn({0, 3.5f - 2 - 0.05f, 0});
  frames(1);
  Access::moveDirection(*player) = {3, 8, 1};
  frames(1);
  const Vec3 after = Access::moveDirection(*player);
  EXPECT_NEAR(after.x, 3, 1e-4f);
  EXPECT_NEAR(after.z, 1, 1e-4f);
}

TEST_F(Player, PushesLooseBodiesHorizontallyButNeverKinematicOnes) {
  auto& loose = box("Loose", {0, 0.5f, 1.5f}, {1, 1, 1});
  auto& body = loose.gameObject().addComponent<engine::RigidBody>();
  auto& fixed = box("Fixed", {3, 0.5f, 1.5f}, {1, 1, 1});
  fixed.gameObject().addComponent<engine::RigidBody>().isKinematic = true;
  spawn({0, 0.02f, 0});
  settle();
  hold(Key::W);
  frames(64);
  EXPECT_GT(loose.transform().position().z, 1.6f) << "pushed ahead";
  EXPECT_LE(std::abs(body.velocity().y), 0.5f);
  release(Key::W);
  player->transform().setPosition({3, 1.02f, 0});
  hold(Key::W);
  frames(32);
  EXPECT_EQ(fixed.transform().position(), Vec3(3, 0.5f, 1.5f));
}

TEST_F(Player, ALooseBodyThePlayerStandsOnIsNotPushed) {
  auto& raft = box("Raft", {0, 0.25f, 0}, {6, 0.5f, 6});
  raft.gameObject().addComponent<engine::RigidBody>().mass = 50;
  spawn({0, 0.52f, 0});
  settle();
  hold(Key::W);
  frames(32);  // 1.5 m across the raft's top
  EXPECT_GT(feet().z, 0.5f) << "walked on it";
  EXPECT_NEAR(raft.transform().position().z, 0, 1e-3f) << "standing on it pushes nothing";
  EXPECT_NEAR(raft.transform().position().x, 0, 1e-3f);
}

TEST_F(Player, OnTheGroundAWallStopsThePlayerWithoutARicochet) {
  box("Wall", {0, 2, 1.5f}, {10, 4, 1});  // near face at z = 1
  spawn({0, 0.02f, 0});
  settle();
  hold(Key::W);
  frames(48);
  EXPECT_NEAR(feet().z, 1 - 0.3f, 0.03f) << "against the wall";
  EXPECT_GT(Access::moveDirection(*player).z, 2.9f) << "still walking into it, not bounced off";
}

TEST_F(Player, ASlopeUnderAnotherObjectThanTheContactDoesNotSlide) {
  // The player stands on a plate on a layer the slope ray does not see; the ray passes it and
  // finds a steep slab below. Only the object the capsule touched may make the player slide.
  auto& plate = box("Plate", {0, 0.95f, 0}, {6, 0.1f, 6});
  plate.gameObject().setLayer(5);
  const float a = 55 * engine::kDegToRad;
  box("Steep", {0, 0.5f - 0.1f * std::cos(a), 0.1f * std::sin(a)}, {4, 0.2f, 1}, {-55, 0, 0});
  spawn({0, 1.02f, 0});
  player->slidingMask &= ~engine::layerBit(5);
  bool slid = false;
  for (int i = 0; i < 40; ++i) {
    frames(1);
    slid = slid || player->sliding;
  }
  EXPECT_FALSE(slid);
  EXPECT_NEAR(feet().z, 0, 1e-3f);
}

TEST_F(Player, MissingOnScreenControlsOnMobileAreReportedOnce) {
  auto& selector = *scene().findByName("Systems")->getComponent<First_Person_Controller_Manager>();
  selector.currentDeviceType = First_Person_Controller_Manager::DeviceType::Mobile;
  selector.onCreate();
  spawn({0, 0.02f, 0});
  frames(10);
  int joystick = 0, runButton = 0;
  for (const std::string& e : logged->errors()) {
    joystick += e.find("has no joystick") != std::string::npos;
    runButton += e.find("has no run button") != std::string::npos;
  }
  EXPECT_EQ(joystick, 1);
  EXPECT_EQ(runButton, 1);
  EXPECT_NEAR(feet().y, 0, 0.03f) << "the player still stands and falls";
}

TEST_F(Player, TheGroundProbeCountsBeyondTheLastMove) {
  spawn({0, 0.02f, 0});
  player->groundCheckRadius = 0.3f;
  player->groundCheckOffset = 0.1f;
  settle();
  EXPECT_TRUE(player->IsGrounded());
  player->transform().setPosition({0, 1.2f, 0});  // 0.2 above the floor: in the probe's reach
  EXPECT_TRUE(player->IsGrounded());
  player->transform().setPosition({0, 2.0f, 0});
  Access::moveDirection(*player) = {0, 0, 0};
  frames(1);
  EXPECT_FALSE(player->IsGrounded());
}

}  // namespace

namespace {

// The Mobile configuration: the on-screen joystick walks, a long press on the run button runs.
class MobilePlayer : public Player {
 protected:
  std::unique_ptr<engine::Canvas> canvas;
  engine::Joystick* stick = nullptr;

  void SetUp() override {
    Player::SetUp();
    canvas = std::make_unique<engine::Canvas>(engine);
    auto& selector =
        *scene().findByName("Systems")->getComponent<First_Person_Controller_Manager>();
    selector.currentDeviceType = First_Person_Controller_Manager::DeviceType::Mobile;
    selector.onCreate();
    auto& stickObject = scene().createObject("Joystick");
    place(stickObject, {200, 200}, {240, 240});
    stick = &stickObject.addComponent<engine::Joystick>();
    auto& run = scene().createObject("RunButton");
    place(run, {1160, 120}, {160, 160});
    run.addComponent<LongPressHandler>().holdTime = 0.25f;
    spawn({0, 0.02f, 0});
    player->joystick = stick;
    player->runButton = &run;
  }
  void TearDown() override {
    Player::TearDown();
    canvas.reset();
  }
  static void place(engine::GameObject& o, engine::Vec2 center, engine::Vec2 size) {
    auto& w = o.addComponent<engine::Widget>();
    w.anchor = {0, 0};
    w.position = center;
    w.size = size;
  }
};

TEST_F(MobilePlayer, TheJoystickWalksAndTheRunButtonRunsAfterItsHoldTime) {
  settle();
  engine.input().touchBegan(0, {200, 320});  // the top of the base: full forward
  frames(2);
  EXPECT_FLOAT_EQ(stick->vertical(), 1);
  EXPECT_EQ(player->GetMovementValue(), engine::Vec2(0, 1)) << "no smoothing on the stick";
  const Vec3 start = feet();
  frames(64);
  EXPECT_NEAR(feet().z - start.z, 3, 0.1f) << "walking speed";
  engine.input().touchBegan(1, {1160, 120});
  frames(8);
  EXPECT_FALSE(player->isRunning) << "0.125 s: not yet a long press";
  frames(10);
  EXPECT_TRUE(player->isRunning);
  engine.input().touchEnded(1);
  frames(2);
  EXPECT_FALSE(player->isRunning);
  EXPECT_FLOAT_EQ(player->movementSpeed, 3);
}

}  // namespace
