// The look control on a small rig (Player / CameraHolder with the look / MainCamera), driven by
// raw input events at a fixed step of 1/64 s; and the player rig's scene turned by a finger.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "camera/MouseLook.h"
#include "controls/First_Person_Controller_Manager.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflection/LoadError.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widget.h"
#include "support/EngineFixture.h"
#include "support/RuntimeFixture.h"

// Reaches the look's private state, as a debugger would.
struct MouseLookTestAccess {
  using MouseLook = Umbral::Player::MouseLook;
  // An empty result means that no finger is tracked. Finger 0 is a valid id, so tests for it
  // compare with 0 and do not treat it as none.
  static std::optional<int32_t> trackedFinger(const MouseLook& m) {
    return m.rotationTouchFingerId;
  }
  // Kept apart from the finger id: a script can clear this flag while the finger stays tracked.
  static bool validTouch(const MouseLook& m) { return m.isValidTouchForRotation; }
  static bool locked(const MouseLook& m) { return m.lockLook; }
  static bool gliding(const MouseLook& m) { return m.doLerpLook; }
  static engine::Vec2 clampRange(const MouseLook& m) { return m.clampRange; }
};

namespace {

using Access = MouseLookTestAccess;
using DeviceType = First_Person_Controller_Manager::DeviceType;
using Umbral::Player::MouseLook;
using Axes = MouseLook::RotationAxes;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

// Rotations agree to within a thousandth of a degree.
void expectRotation(Quat actual, Quat expected, const char* what) {
  EXPECT_LT(engine::angleBetween(actual, expected), 1e-3f) << what;
}

// Runs the look on a bare hierarchy built in code. The mouse, begin and move helpers queue one
// input event and step one frame, so each such call in a test is one update of the look. The
// pointers belong to the scene of the latest build and go stale with the next one.
class Look : public test::EngineFixture {
 protected:
  MouseLook* look = nullptr;
  engine::Transform* player = nullptr;
  engine::Transform* holder = nullptr;
  engine::Camera* camera = nullptr;

  // The device type is process-wide: leave the default (Mobile) for the tests that follow.
  void TearDown() override {
    load([](engine::Scene& s) {
      s.createObject("Restore").addComponent<First_Person_Controller_Manager>();
    });
    EngineFixture::TearDown();
  }

  // Builds the rig with the device type published, lets `configure` set fields as scene data
  // would, and runs the first frame (the look's onStart and a first update without input).
  void build(DeviceType type,
             const std::function<void(engine::Scene&, MouseLook&)>& configure = {}) {
    load([&](engine::Scene& s) {
      // The type is set while the scene is being built, before any frame runs, so the look already
      // finds it in its first frame.
      s.createObject("Systems").addComponent<First_Person_Controller_Manager>().currentDeviceType =
          type;
      auto& p = s.createObject("Player");
      auto& h = s.createObject("CameraHolder", &p);
      h.transform().setLocalPosition({0, 0.9f, 0});
      auto& c = s.createObject("MainCamera", &h);
      // The look finds the main camera by this tag; a test further down removes the tag to take
      // the camera away.
      c.setTag("MainCamera");
      camera = &c.addComponent<engine::Camera>();
      look = &h.addComponent<MouseLook>();
      player = &p.transform();
      holder = &h.transform();
      // Called after the pointers are set and before the first frame, so a test can use them here,
      // and the look's onStart sees the changed fields and poses.
      if (configure) configure(s, *look);
    });
    frames(1);
  }
  // Opens both axes to a full turn, for tests whose angles would otherwise be held at the default
  // limit of 60.
  void wideLimits() {
    look->minimumX = look->minimumY = -360;
    look->maximumX = look->maximumY = 360;
  }
  // The movement counts for this one frame: a following frame without an event reads a delta of
  // zero.
  void mouse(Vec2 delta) {
    engine.input().mouseMoved(delta);
    frames(1);
  }
  void begin(int finger, Vec2 at) {
    engine.input().touchBegan(finger, at);
    frames(1);
  }
  void move(int finger, Vec2 to) {
    engine.input().touchMoved(finger, to);
    frames(1);
  }
  int movedLines() const {
    int n = 0;
    for (const auto& line : logged->lines())
      n += line.text == "moved";
    return n;
  }
};

// ---------------------------------------------------------------------------------------------
// Angle helpers
// ---------------------------------------------------------------------------------------------

TEST(MouseLookAngles, ClampAngleWrapsOnceEachWayThenClamps) {
  struct Case {
    float angle, expected;
  };
  // The wrap begins beyond a full turn, so 360 and -360 are not brought to 0 but cut to 60 and
  // -60. -370 gains one turn and becomes -10, and 400 loses one and becomes 40.
  for (Case c : {Case{-370, -10}, Case{400, 40}, Case{-725, -60} /* -365 after one step */,
                 Case{10, 10}, Case{70, 60}, Case{-61, -60}, Case{360, 60}, Case{-360, -60}})
    EXPECT_FLOAT_EQ(MouseLook::ClampAngle(c.angle, -60, 60), c.expected) << c.angle;
  EXPECT_FLOAT_EQ(MouseLook::ClampAngle(5, 10, 0), 10) << "crossed limits: the lower wins";
}

TEST(MouseLookAngles, TheClampRangeFollowsTheYawWithOneWrapStep) {
  MouseLook look;
  struct Case {
    float yaw, min, max;
    Vec2 expected;
  };
  // Each end is the yaw plus its own value and wraps by itself: 350 + 20 = 370 becomes 10, and 350
  // + 30 = 380 becomes 20. In the last case -370 wraps to -10 while -350 stays, so the lower end
  // comes out above the upper one.
  for (Case c : {Case{0, -10, 20, {-10, 20}}, Case{350, 20, 30, {10, 20}},
                 Case{-350, -20, 0, {-10, -350}}}) {
    look.SetRotation({c.yaw, 0});
    look.SetClampRange(c.min, c.max);
    EXPECT_EQ(Access::clampRange(look), c.expected) << c.yaw;
  }
  look.SetRotation({0, 0});
  look.SetClampRange(-10, 20);
  EXPECT_FLOAT_EQ(look.ClampBodyAngle(-30), -10);
  EXPECT_FLOAT_EQ(look.ClampBodyAngle(30), 20);
  EXPECT_FLOAT_EQ(look.ClampBodyAngle(5), 5);
  // ClampBodyAngle returns its result and leaves the look's own rotation alone.
  EXPECT_EQ(look.GetRotation(), Vec2(0, 0));
}

// ---------------------------------------------------------------------------------------------
// The two-axis look, with the mouse
// ---------------------------------------------------------------------------------------------

TEST_F(Look, OnPcTheFirstFrameHidesAndLocksTheCursor) {
  build(DeviceType::PC);
  EXPECT_FALSE(engine.input().cursorVisible());
  EXPECT_EQ(engine.input().cursorLock(), engine::CursorLock::Locked);
  // The cursor state lives in the engine's input and outlasts the scene, so it is freed by hand
  // here; otherwise the Mobile build would show what the PC build left behind.
  engine.input().setCursorVisible(true);
  engine.input().setCursorLock(engine::CursorLock::None);
  build(DeviceType::Mobile);
  EXPECT_TRUE(engine.input().cursorVisible()) << "Mobile leaves the cursor alone";
  EXPECT_EQ(engine.input().cursorLock(), engine::CursorLock::None);
}

TEST_F(Look, TheMouseTurnsThePlayerAndTiltsTheHolderScaledByTheFieldOfView) {
  struct Case {
    float fov;
    float yaw, pitch;  // sensitivity 15 x pixels / 30 x fov
  };
  // At 60 degrees, half a pixel gives 15 x 0.5 / 30 x 60 = 15. Halving the field of view halves
  // the turn, so a zoomed view moves by proportionally smaller angles.
  for (Case c : {Case{60, 15, 7.5f}, Case{30, 7.5f, 3.75f}}) {
    build(DeviceType::PC);
    // Changed after the first frame on purpose: the look has to read the field of view while
    // running and not keep the one from its start.
    camera->fieldOfView = c.fov;
    mouse({0.5f, 0.25f});
    EXPECT_FLOAT_EQ(look->rotationX, c.yaw) << c.fov;
    EXPECT_FLOAT_EQ(look->rotationY, c.pitch) << c.fov;
    expectRotation(player->localRotation(), engine::angleAxis(c.yaw, engine::kUp), "player yaw");
    // The pitch turns about the left axis, which makes a positive rotationY look up.
    expectRotation(holder->localRotation(), engine::angleAxis(c.pitch, engine::kLeft), "pitch");
    EXPECT_GT(player->forward().x, 0) << "moving the mouse right turns right";
    EXPECT_GT(holder->forward().y, 0) << "moving the mouse up looks up";
    EXPECT_EQ(look->GetInputDelta(), Vec2(0.5f, 0.25f)) << "pixels, unscaled";
    frames(1);
    EXPECT_FLOAT_EQ(look->rotationX, c.yaw) << "no movement, no turn";
  }
}

TEST_F(Look, YawAndPitchStopAtTheirLimitsAndTheBodyClampWins) {
  build(DeviceType::PC);
  mouse({10, -10});  // 300 degrees each way
  // 300 is within one full turn, so it is not wrapped to -60 but cut to the default limit of 60.
  EXPECT_FLOAT_EQ(look->rotationX, 60);
  EXPECT_FLOAT_EQ(look->rotationY, -60);
  expectRotation(player->localRotation(), engine::angleAxis(60, engine::kUp), "yaw at the limit");

  look->bodyClamp = true;
  look->SetClampRange(-70, -40);  // from the yaw of 60: -10..20
  EXPECT_EQ(Access::clampRange(*look), Vec2(-10, 20));
  // No input is needed: the body's range also pulls in a yaw that was already outside it.
  frames(1);
  EXPECT_FLOAT_EQ(look->rotationX, 20) << "held by the body's range";
  // The yaw goes from 20 to 20 - 300 = -280, the look's own limit raises it to -60, and the body's
  // range then raises it to -10.
  mouse({-10, 0});
  EXPECT_FLOAT_EQ(look->rotationX, -10);
  // The range is taken from the yaw at the time of the call, now -10, which gives -10 + 80 = 70
  // and -10 + 100 = 90.
  look->SetClampRange(80, 100);  // 70..90, beyond maximumX
  frames(1);
  EXPECT_FLOAT_EQ(look->rotationX, 70) << "the body clamp comes second, so it wins";
}

TEST_F(Look, OffsetsAreAddedOnceInTheNextAppliedFrame) {
  build(DeviceType::PC);
  look->offsetX = 5;
  look->offsetY = -3;
  frames(1);
  // The offsets are plain degrees, added without sensitivity or field of view.
  EXPECT_EQ(look->GetRotation(), Vec2(5, -3));
  EXPECT_EQ(look->offsetX, 0);
  EXPECT_EQ(look->offsetY, 0);
  frames(1);
  EXPECT_EQ(look->GetRotation(), Vec2(5, -3));

  // A free cursor on PC: the look is not applied and the offsets wait.
  engine.input().setCursorLock(engine::CursorLock::None);
  look->offsetX = 10;
  mouse({1, 1});
  frames(2);
  EXPECT_EQ(look->GetRotation(), Vec2(5, -3));
  EXPECT_EQ(look->offsetX, 10);
  expectRotation(player->localRotation(), engine::angleAxis(5, engine::kUp), "not turned");
  engine.input().setCursorLock(engine::CursorLock::Locked);
  frames(1);
  // 5 + 10 = 15: the waiting offset arrives, while the pixel moved under the free cursor, worth 30
  // degrees, is lost and not made up.
  EXPECT_EQ(look->GetRotation(), Vec2(15, -3));
  EXPECT_EQ(look->offsetX, 0);
}

TEST_F(Look, SmoothingEasesBothObjectsTowardsTheirTargets) {
  build(DeviceType::PC, [](engine::Scene&, MouseLook& m) { m.smoothLook = true; });
  mouse({0.5f, 0.25f});  // targets: yaw 15, pitch 7.5
  // One frame covers smoothTime x dt = 5/64 of the way.
  EXPECT_NEAR(engine::angleBetween(engine::kIdentity, player->localRotation()), 15 * 5 / 64.0,
              1e-3);
  EXPECT_NEAR(engine::angleBetween(engine::kIdentity, holder->localRotation()), 7.5 * 5 / 64.0,
              1e-3);
  EXPECT_FLOAT_EQ(look->rotationX, 15) << "the angles themselves are not smoothed";
  // Each frame leaves 59/64 of the gap, so after 200 frames the remainder of the 15 degrees is far
  // below the tolerance.
  frames(200);
  expectRotation(player->localRotation(), engine::angleAxis(15, engine::kUp), "settled yaw");
  expectRotation(holder->localRotation(), engine::angleAxis(7.5f, engine::kLeft), "settled pitch");
}

TEST_F(Look, TheFirstFrameKeepsTheRestPosesAndFreezesABodysRotation) {
  engine::RigidBody* body = nullptr;
  // The poses and the rigid body are in place before the first frame, because that is when the
  // look records its rest rotations and freezes the body.
  build(DeviceType::PC, [&](engine::Scene& s, MouseLook& m) {
    s.findByPath("Player")->transform().setLocalEulerAngles({0, 30, 0});
    m.transform().setLocalEulerAngles({0, 0, 10});
    body = &m.gameObject().addComponent<engine::RigidBody>();
  });
  EXPECT_TRUE(body->freezeRotation);
  expectRotation(look->playerOriginalRotation, engine::quatFromEuler({0, 30, 0}), "player rest");
  mouse({0.5f, 0.25f});
  // The order of the product matters: the yaw is applied within the rest pose, so 30 at rest plus
  // 15 from the mouse reads as 45 below.
  expectRotation(player->localRotation(),
                 engine::quatFromEuler({0, 30, 0}) * engine::angleAxis(15, engine::kUp), "yaw");
  EXPECT_NEAR(player->eulerAngles().y, 45, 1e-3);
  expectRotation(holder->localRotation(),
                 engine::quatFromEuler({0, 0, 10}) * engine::angleAxis(7.5f, engine::kLeft),
                 "pitch after the rest pose");
}

TEST_F(Look, ALocalCameraScalesTheLookInsteadOfTheMainCamera) {
  for (bool local : {false, true}) {
    // The holder gets its own camera at 30 while the main camera keeps its default of 60, so the
    // result tells which one was used: 15 x 0.5 / 30 x 30 = 7.5, or 15 with the main camera.
    build(DeviceType::PC, [&](engine::Scene&, MouseLook& m) {
      m.isLocalCamera = local;
      m.gameObject().addComponent<engine::Camera>().fieldOfView = 30;
    });
    mouse({0.5f, 0});
    EXPECT_FLOAT_EQ(look->rotationX, local ? 7.5f : 15) << local;
  }
}

TEST_F(Look, WithoutACameraEachFrameReportsTheMissingReferenceAndNothingTurns) {
  build(DeviceType::PC, [](engine::Scene& s, MouseLook&) {
    s.findByPath("Player/CameraHolder/MainCamera")->setTag("Untagged");
  });
  mouse({1, 1});
  frames(1);
  const auto errors = logged->errors();
  // The three are the build's own first frame, the mouse frame and the empty one. The ASSERT also
  // guards the index below.
  ASSERT_EQ(errors.size(), 3u) << "one per frame";
  EXPECT_NE(errors[0].find("NullReferenceError"), std::string::npos) << errors[0];
  EXPECT_EQ(look->GetRotation(), Vec2(0, 0));
  expectRotation(player->localRotation(), engine::kIdentity, "not turned");
}

// ---------------------------------------------------------------------------------------------
// One-axis modes
// ---------------------------------------------------------------------------------------------

TEST_F(Look, OneAxisModesTurnOnlyThisObjectAtHalfTheRate) {
  struct Case {
    Axes axes;
    Vec2 rotation;  // sensitivity 15 x 1 pixel / 60 x fov 60, plus the offset
    Quat holderRotation;
  };
  // One pixel gives 15 x 1 / 60 x 60 = 15, and the offset of the turning axis brings it to 17 or
  // 18. The divisor of 60, against 30 in the two-axis mode, is what halves the rate.
  for (Case c : {Case{Axes::MouseX, {17, 0}, engine::angleAxis(17, engine::kUp)},
                 Case{Axes::MouseY, {0, 18}, engine::angleAxis(18, engine::kLeft)}}) {
    build(DeviceType::PC, [&](engine::Scene&, MouseLook& m) { m.axes = c.axes; });
    look->bodyClamp = true;
    // If the body clamp applied here, it would cut the yaw of 17 to 5.
    look->SetClampRange(0, 5);  // the one-axis modes have no body clamp
    look->offsetX = 2;
    look->offsetY = 3;
    mouse({1, 1});
    EXPECT_EQ(look->GetRotation(), c.rotation);
    expectRotation(holder->localRotation(), c.holderRotation, "this object");
    expectRotation(player->localRotation(), engine::kIdentity, "the player is not turned");
    // Both offsets are cleared even though one of them was not used: with MouseX the 3 of offsetY
    // is dropped and does not wait for a later change of axes.
    EXPECT_EQ(look->offsetX, 0);
    EXPECT_EQ(look->offsetY, 0);
    mouse({10, 10});
    // Ten pixels add 150 degrees, so the active axis stops at the limit of 60, and the other stays
    // at 0.
    EXPECT_EQ(look->GetRotation(), Vec2(c.rotation.x != 0 ? 60 : 0, c.rotation.y != 0 ? 60 : 0));
  }
}

// ---------------------------------------------------------------------------------------------
// Touch tracking (Mobile)
// ---------------------------------------------------------------------------------------------

TEST_F(Look, OnlyAFingerGoingDownRightOfTheMiddleIsTracked) {
  build(DeviceType::Mobile);
  struct Case {
    int width;
    float x;
    bool tracked;
  };
  // The finger must be strictly right of the middle, so 640 of 1280 is refused. For a width of
  // 1281 the middle is the whole number 640, which is why 640.5 is accepted there.
  for (Case c : {Case{1280, 640, false}, Case{1280, 641, true}, Case{1281, 640.5f, true},
                 Case{1281, 640, false}, Case{1280, 100, false}}) {
    engine.input().setScreenSize(c.width, 720);
    begin(3, {c.x, 300});
    EXPECT_EQ(Access::trackedFinger(*look).has_value(), c.tracked) << c.width << " " << c.x;
    EXPECT_EQ(Access::validTouch(*look), c.tracked);
    EXPECT_EQ(look->GetInputDelta(), Vec2(0, 0)) << "the first frame only takes the finger";
    // The same finger id is used by the next case, so it has to be lifted and released before it
    // can go down again.
    engine.input().touchEnded(3);
    frames(2);
    EXPECT_FALSE(Access::trackedFinger(*look));
  }
}

TEST_F(Look, AFingerThatWentDownOnTheLeftNeverTurnsTheView) {
  build(DeviceType::Mobile, [](engine::Scene&, MouseLook& m) { m.sensitivityX = 2; });
  begin(0, {100, 300});
  // The side is judged where the finger goes down, so crossing the middle later does not make it
  // the look's finger.
  move(0, {900, 300});  // dragged across to the right half
  move(0, {950, 300});
  EXPECT_FALSE(Access::trackedFinger(*look));
  EXPECT_EQ(look->GetRotation(), Vec2(0, 0));
  EXPECT_EQ(movedLines(), 0);
}

// A finger that goes down on a control is the control's: holding the run button on the right
// half and dragging that finger does not turn the view, and a second finger still can.
TEST_F(Look, AFingerOnAControlIsNotTheLookFingerAndLeavesTheLookToAnother) {
  engine::Canvas canvas(engine);
  build(DeviceType::Mobile, [](engine::Scene& s, MouseLook&) {
    auto& button = s.createObject("RunButton").addComponent<engine::Widget>();
    button.anchor = {0, 0};
    button.position = {1100, 150};
    button.size = {160, 160};
  });
  // This point is on the right half, where a finger would normally be taken, so the button is what
  // keeps it from the look.
  begin(0, {1100, 150});
  move(0, {1140, 170});
  EXPECT_FALSE(Access::trackedFinger(*look)) << "the run finger";
  EXPECT_EQ(look->GetRotation(), Vec2(0, 0));

  begin(1, {900, 400});
  EXPECT_EQ(Access::trackedFinger(*look), 1) << "a second finger while run is held";
  move(1, {940, 400});
  EXPECT_GT(look->GetRotation().x, 0.0f);
}

TEST_F(Look, ADragTurnsBySensitivityTwiceAndStillnessOrLiftingStopsIt) {
  for (engine::TouchPhase end : {engine::TouchPhase::Ended, engine::TouchPhase::Cancelled}) {
    build(DeviceType::Mobile, [&](engine::Scene&, MouseLook& m) {
      m.sensitivityX = 2;
      m.sensitivityY = 1;
      // The yaw reaches 64 in this test, which the default limit of 60 would cut.
      m.minimumX = -360;
      m.maximumX = 360;
    });
    begin(0, {900, 300});
    move(0, {904, 301});
    // The delta is pixels x sensitivity; the turn is sensitivity x delta / 30 x fov.
    EXPECT_EQ(look->GetInputDelta(), Vec2(8, 1));
    EXPECT_FLOAT_EQ(look->rotationX, 2 * 8 / 30.0f * 60);  // 32
    EXPECT_FLOAT_EQ(look->rotationY, 1 * 1 / 30.0f * 60);  // 2
    frames(1);                                             // held still
    EXPECT_EQ(look->GetInputDelta(), Vec2(0, 0));
    // A still finger must zero the delta; if it stayed at 8, this frame would add another 32
    // degrees.
    EXPECT_FLOAT_EQ(look->rotationX, 32);
    move(0, {908, 301});
    EXPECT_FLOAT_EQ(look->rotationX, 64);
    if (end == engine::TouchPhase::Ended)
      engine.input().touchEnded(0);
    else
      engine.input().touchCancelled(0);
    frames(1);
    EXPECT_EQ(look->GetInputDelta(), Vec2(0, 0));
    EXPECT_FALSE(Access::trackedFinger(*look));
    EXPECT_FALSE(Access::validTouch(*look));
    // One more frame shows that nothing is left to apply after the lift, whichever way the touch
    // ended.
    frames(1);
    EXPECT_FLOAT_EQ(look->rotationX, 64);
    EXPECT_EQ(movedLines(), 2) << "one line per frame in which the tracked finger moved";
    // The log outlives the build, so the second way of ending would otherwise count four lines
    // instead of two.
    logged->clear();
  }
}

TEST_F(Look, OfTwoFingersDownInOneFrameTheLowerIndexIsTrackedAndTheOtherNever) {
  build(DeviceType::Mobile, [](engine::Scene&, MouseLook& m) {
    m.sensitivityX = 2;
    m.sensitivityY = 1;
  });
  // The index follows the order in which the fingers went down and not their ids: 5 comes first
  // and wins over 2.
  engine.input().touchBegan(5, {900, 300});  // index 0
  engine.input().touchBegan(2, {1000, 300});
  frames(1);
  EXPECT_EQ(Access::trackedFinger(*look), 5);
  move(2, {1010, 300});
  EXPECT_EQ(look->GetInputDelta(), Vec2(0, 0)) << "the other finger changes nothing";
  EXPECT_EQ(movedLines(), 0);
  move(5, {903, 300});
  EXPECT_EQ(look->GetInputDelta(), Vec2(6, 0));
  // Three pixels x sensitivity 2 give a delta of 6, and 2 x 6 / 30 x 60 = 24 degrees.
  EXPECT_FLOAT_EQ(look->rotationX, 24);
  engine.input().touchEnded(5);
  frames(1);
  EXPECT_FALSE(Access::trackedFinger(*look));
  // Finger 2 is still down and now alone, but it can be taken only in the frame it goes down, and
  // that frame has passed.
  move(2, {1020, 300});
  move(2, {1030, 300});
  EXPECT_FALSE(Access::trackedFinger(*look)) << "it went down with the other one";
  EXPECT_FLOAT_EQ(look->rotationX, 24);
  EXPECT_EQ(movedLines(), 1);
}

TEST_F(Look, AClearedFlagKeepsTheFingerButNotItsMovement) {
  build(DeviceType::Mobile, [](engine::Scene&, MouseLook& m) {
    m.sensitivityX = 2;
    m.minimumX = -360;
    m.maximumX = 360;
  });
  begin(0, {900, 300});
  move(0, {904, 300});
  EXPECT_FLOAT_EQ(look->rotationX, 32);
  look->SetValidTouchForRotation(false);
  move(0, {950, 300});
  EXPECT_EQ(Access::trackedFinger(*look), 0);
  // The 46 new pixels would have made the delta 92. With the flag cleared the old 8 remains and
  // turns the view by the same 32 degrees again.
  EXPECT_EQ(look->GetInputDelta(), Vec2(8, 0)) << "the stored delta stays, and is applied";
  EXPECT_FLOAT_EQ(look->rotationX, 64);
  EXPECT_EQ(movedLines(), 2) << "the line is written whatever the flag";
}

TEST_F(Look, WithNoFingersTheTrackingEndsButAStoredDeltaKeepsTurning) {
  build(DeviceType::Mobile, [](engine::Scene&, MouseLook& m) {
    m.sensitivityX = 2;
    m.minimumX = -360;
    m.maximumX = 360;
  });
  begin(0, {900, 300});
  move(0, {904, 300});  // delta 8: 32 degrees a frame
  look->LockLook(true);
  frames(1);
  EXPECT_FLOAT_EQ(look->rotationX, 64) << "locked: the stored delta is still applied";
  engine.input().touchEnded(0);
  frames(1);  // the lift goes unseen while locked
  // A locked look does not read the touches, so it still holds a finger that is no longer on the
  // screen.
  EXPECT_EQ(Access::trackedFinger(*look), 0);
  look->LockLook(false);
  frames(1);
  EXPECT_FALSE(Access::trackedFinger(*look)) << "no touches: released";
  EXPECT_EQ(look->GetInputDelta(), Vec2(8, 0)) << "but the delta is not zeroed";
  // The stored delta adds 32 degrees in each frame: 32 from the move, 64 and 96 while locked, and
  // 128 in the first free frame. Losing the finger by an empty touch list is thus not the same as
  // seeing it lifted, which zeroes the delta.
  EXPECT_FLOAT_EQ(look->rotationX, 128);
  frames(1);
  EXPECT_FLOAT_EQ(look->rotationX, 160);
  // A glide call without a lock leaves only its zeroed delta behind.
  look->LerpLook({0, 0}, 1, false);
  // With the delta still in place, three frames would have added 96 degrees.
  frames(3);
  EXPECT_FLOAT_EQ(look->rotationX, 160);
  EXPECT_FALSE(Access::gliding(*look));
}

// ---------------------------------------------------------------------------------------------
// Locks and the glide
// ---------------------------------------------------------------------------------------------

TEST_F(Look, ALockIgnoresNewInputAndKeepsApplyingTheStoredDelta) {
  build(DeviceType::PC);
  // An eighth of a pixel gives 15 x 0.125 / 30 x 60 = 3.75, so the repeats stay far below the
  // limit of 60.
  mouse({0.125f, 0});
  EXPECT_FLOAT_EQ(look->rotationX, 3.75f);
  look->LockLook(true);
  mouse({1, 0});
  // Reading the new pixel would have added 30 degrees and not 3.75.
  EXPECT_FLOAT_EQ(look->rotationX, 7.5f) << "the old delta again, the new movement unread";
  EXPECT_EQ(look->GetInputDelta(), Vec2(0.125f, 0));
  look->LockLook(false);
  frames(1);
  EXPECT_FLOAT_EQ(look->rotationX, 7.5f) << "free: this frame's movement, none";
}

TEST_F(Look, TheGlideStartsAtTheEndOfTheFrameAndTakesTheShortWayWhateverTheTimeScale) {
  build(DeviceType::PC);
  // The glide starts from a yaw of 350, which the default limits would pull down to 60.
  wideLimits();
  engine.time().setTimeScale(0.25f);  // the glide runs on unscaled time
  mouse({0.125f, 0.125f});
  look->SetRotation({350, 0});
  look->LerpLook({10, 20}, 2, true);
  EXPECT_TRUE(Access::locked(*look));
  // LerpLook clears the stored delta. A lock alone keeps applying it, which would add 3.75 degrees
  // a frame on top of the glide.
  EXPECT_EQ(look->GetInputDelta(), Vec2(0, 0));
  frames(1);
  EXPECT_EQ(look->GetRotation(), Vec2(350, 0)) << "the glide begins after this frame";
  EXPECT_TRUE(Access::gliding(*look));
  // The glide holds the lock, so this large movement is not read and the frame shows the glide
  // alone.
  mouse({5, 5});
  // Each frame covers dt x speed x 1.5 = 3/64 of the remaining way.
  EXPECT_FLOAT_EQ(look->rotationX, 350 + 20 * 3 / 64.0f);
  EXPECT_FLOAT_EQ(look->rotationY, 20 * 3 / 64.0f);
  // Each frame leaves 61/64 of the way, so 400 more bring the remaining 20 degrees far below the
  // tolerance. The yaw may be on either side of the wrap, at 350 or more before it and up to 10
  // after it.
  for (int i = 0; i < 400; ++i) {
    frames(1);
    const float x = look->rotationX;
    ASSERT_TRUE(x >= 350 || x <= 10.001f) << "through 360, not back through 180: " << x;
  }
  EXPECT_NEAR(look->rotationX, 10, 1e-3);
  EXPECT_NEAR(look->rotationY, 20, 1e-3);
  EXPECT_NEAR(player->eulerAngles().y, 10, 1e-2);

  look->LockLook(false);
  frames(1);
  EXPECT_FALSE(Access::gliding(*look)) << "the first free frame ends the glide";
  // A glide still running would pull the view from here towards (10, 20) again.
  look->SetRotation({0, 0});
  frames(2);
  EXPECT_EQ(look->GetRotation(), Vec2(0, 0));
}

// ---------------------------------------------------------------------------------------------
// The player rig's scene
// ---------------------------------------------------------------------------------------------

class LookRigScene : public test::RuntimeFixture {
 protected:
  // The engine is given this object by reference, so TearDown takes it out again before the
  // fixture, which owns it, is destroyed.
  engine::ScriptedInput script;

  void SetUp() override {
    std::ifstream file(std::filesystem::path(UMBRAL_SOURCE_DIR) / "assets/scenes/player-rig.json");
    std::stringstream text;
    text << file.rdbuf();
    loadText(text.str());
    engine.addInputSource(script);
  }
  void TearDown() override {
    // Must come before the base teardown, while the engine and the script both still exist.
    engine.removeInputSource(script);
    RuntimeFixture::TearDown();
  }
  float yaw() { return object("Player").transform().eulerAngles().y; }
};

TEST_F(LookRigScene, FieldsComeFromDataAndBadValuesAreRefused) {
  // This replaces the player rig loaded in SetUp. Fields not named here have to keep their
  // defaults.
  loadText(R"({"objects": [{"name": "Holder", "components": [{"type": "MouseLook", "fields": {
      "axes": "MouseY", "smoothLook": true, "sensitivityY": 2.5, "minimumY": -80,
      "invertLook": "inverted"}}]}]})");
  const auto& look = *object("Holder").getComponent<MouseLook>();
  EXPECT_EQ(look.axes, Axes::MouseY);
  EXPECT_TRUE(look.smoothLook);
  EXPECT_EQ(look.sensitivityY, 2.5f);
  EXPECT_EQ(look.minimumY, -80);
  EXPECT_EQ(look.maximumY, 60) << "left out: the default";
  EXPECT_EQ(look.invertLook, "inverted");
  EXPECT_EQ(look.mouseSensitivity, "mouse_sensitivity");

  struct Case {
    const char* fields;
    const char* problem;
  };
  // Three kinds of refusal: a number out of range, an unknown name for the axes, and bodyClamp,
  // which code can set but scene data cannot.
  for (Case c : {Case{R"("maximumX": 400)", "maximumX"}, Case{R"("axes": "MouseZ")", "MouseZ"},
                 Case{R"("bodyClamp": true)", "bodyClamp"}}) {
    const std::string text =
        std::string(R"({"objects": [{"name": "Holder", "components": [{"type": "MouseLook", )") +
        R"("fields": {)" + c.fields + "}}]}]}";
    try {
      loadText(text);
      // Reached only when the load did not throw, so an accepted bad value fails the test here.
      ADD_FAILURE() << "accepted " << c.fields;
    } catch (const engine::LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
  }
}

TEST_F(LookRigScene, AFingerOnTheRightTurnsThePlayerAndTheJoystickFingerDoesNot) {
  // The device type is process-wide and the look uses fingers on Mobile, so a type left over from
  // another test would make the drag below meaningless.
  ASSERT_EQ(First_Person_Controller_Manager::Get_CurrentDeviceType(), DeviceType::Mobile);
  frames(10);  // settle on the floor
  // 0.5 degrees a pixel: sensitivity 0.5 twice, / 30 x a field of view of 60.
  // Down in frame 12, then 18 moves of 10 pixels to the right, then up.
  script.addAtFrame(12, engine::InputEvent::touchBegan(1, {800, 400}));
  // One move per frame, in frames 13 to 30: 18 x 10 pixels x 0.5 degrees = 90.
  for (int i = 1; i <= 18; ++i)
    script.addAtFrame(12 + i, engine::InputEvent::touchMoved(1, {800 + 10.0f * i, 400}));
  script.addAtFrame(32, engine::InputEvent::touchEnded(1));
  // With the 10 frames before, this runs to frame 35, past the lift in frame 32, so the yaw read
  // below is the settled one.
  frames(25);
  EXPECT_NEAR(yaw(), 90, 1e-2) << "turned a quarter to the right";

  // The joystick, on the left half: the stick pushes forward and the player walks along +x.
  const Vec3 start = object("Player").transform().position();
  // Frame numbers in the script count on from the earlier steps, so these events must lie after
  // frame 35.
  script.addAtFrame(40, engine::InputEvent::touchBegan(0, {200, 200}));
  script.addAtFrame(41, engine::InputEvent::touchMoved(0, {200, 320}));
  script.addAtFrame(50, engine::InputEvent::touchMoved(0, {200, 340}));  // a drag, still forward
  frames(60);
  EXPECT_NEAR(yaw(), 90, 1e-2) << "the joystick finger does not turn the view";
  const Vec3 walked = object("Player").transform().position() - start;
  // After the quarter turn the player's forward is +x, so walking along x and hardly along z shows
  // that the movement follows the view.
  EXPECT_GT(walked.x, 1.0f) << "forward is where the view turned";
  EXPECT_NEAR(walked.z, 0, 0.05f);
  EXPECT_TRUE(logged->errors().empty()) << logged->errors().front();
}

}  // namespace
