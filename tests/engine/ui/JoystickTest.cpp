// The fixed on-screen joystick: deflection from the finger's offset, restriction, dead zone,
// clamp, snapping, release, and which finger it follows.

#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "engine/ui/Joystick.h"

namespace {

using Axes = engine::Joystick::Axes;
using engine::Vec2;

// On a 1920 x 1080 screen (scale 1.5) the base of 200 x 200 canvas units is 300 x 300 pixels,
// centred at (300, 300): 150 pixels from the centre is the rim on each axis.
class JoystickTest : public test::UiFixture {
 protected:
  static constexpr float kRim = 150.0f;  // pixels
  engine::Joystick* stick = nullptr;
  engine::Widget* base = nullptr;
  Vec2 center{0, 0};

  void SetUp() override {
    input().setScreenSize(1920, 1080);
    load([&](engine::Scene& s) {
      base = &widget(s, "Joystick", {200, 200}, {200, 200});
      stick = &base->gameObject().addComponent<engine::Joystick>();
    });
    center = centerOf(*base);
  }
};

TEST_F(JoystickTest, TheBaseSitsWhereTheLayoutPutsIt) {
  EXPECT_EQ(center, Vec2(300, 300));
  EXPECT_EQ(canvas.pixelRect(*base).size(), Vec2(300, 300));
}

TEST_F(JoystickTest, DeflectionValuesAndSnapping) {
  const float c30 = std::cos(glm::radians(30.0f)), s30 = std::sin(glm::radians(30.0f));
  const float c10 = std::cos(glm::radians(10.0f)), s10 = std::sin(glm::radians(10.0f));
  const float r = 0.70710678f;
  struct Case {
    const char* name;
    Vec2 offset;  // pixels from the base's centre
    Axes axes = Axes::Both;
    float deadZone = 0.0f;
    bool snapX = false, snapY = false;
    Vec2 input;
    float horizontal, vertical;
  };
  const Case cases[] = {
      // Offsets over half the base in pixels: half its size times the scale factor.
      {"half way right", {75, 0}, Axes::Both, 0, false, false, {0.5f, 0}, 0.5f, 0},
      {"at the rim, down", {0, -kRim}, Axes::Both, 0, false, false, {0, -1}, 0, -1},
      {"each axis on its own", {30, -60}, Axes::Both, 0, false, false, {0.2f, -0.4f}, 0.2f, -0.4f},
      {"beyond the rim: clamped", {300, 0}, Axes::Both, 0, false, false, {1, 0}, 1, 0},
      {"corner: clamped to length 1", {kRim, kRim}, Axes::Both, 0, false, false, {r, r}, r, r},
      {"horizontal only", {75, 75}, Axes::Horizontal, 0, false, false, {0.5f, 0}, 0.5f, 0},
      {"vertical only", {75, 75}, Axes::Vertical, 0, false, false, {0, 0.5f}, 0, 0.5f},
      {"restricted, then clamped", {300, 30}, Axes::Horizontal, 0, false, false, {1, 0}, 1, 0},
      {"inside the dead zone", {6, 3}, Axes::Both, 0.1f, false, false, {0, 0}, 0, 0},
      {"exactly at the dead zone", {75, 0}, Axes::Both, 0.5f, false, false, {0, 0}, 0, 0},
      {"past the dead zone: unchanged",
       {90, 0},
       Axes::Both,
       0.5f,
       false,
       false,
       {0.6f, 0},
       0.6f,
       0},
      {"dead zone after restriction",
       {30, 140},
       Axes::Horizontal,
       0.25f,
       false,
       false,
       {0, 0},
       0,
       0},
      // Snapping on both axes: horizontal is 0 within 22.5° of the vertical, vertical within
      // 22.5° of the horizontal.
      {"snap: straight right", {75, 0}, Axes::Both, 0, true, true, {0.5f, 0}, 1, 0},
      {"snap: 45° up-right", {75, 75}, Axes::Both, 0, true, true, {0.5f, 0.5f}, 1, 1},
      {"snap: inside the dead zone", {6, 6}, Axes::Both, 0.1f, true, true, {0, 0}, 0, 0},
      {"snap: 10° from up",
       {100 * s10, 100 * c10},
       Axes::Both,
       0,
       true,
       true,
       {100 * s10 / kRim, 100 * c10 / kRim},
       0,
       1},
      {"snap: 30° from up",
       {-100 * s30, 100 * c30},
       Axes::Both,
       0,
       true,
       true,
       {-100 * s30 / kRim, 100 * c30 / kRim},
       -1,
       1},
      {"snap: 80° from up",
       {100 * c10, 100 * s10},
       Axes::Both,
       0,
       true,
       true,
       {100 * c10 / kRim, 100 * s10 / kRim},
       1,
       0},
      {"snap: 170° from up",
       {-100 * s10, -100 * c10},
       Axes::Both,
       0,
       true,
       true,
       {-100 * s10 / kRim, -100 * c10 / kRim},
       0,
       -1},
      {"snap: down-left", {-75, -75}, Axes::Both, 0, true, true, {-0.5f, -0.5f}, -1, -1},
      {"snap horizontal only", {75, 15}, Axes::Both, 0, true, false, {0.5f, 0.1f}, 1, 0.1f},
      // With one axis free, a snapping axis reports the sign, whatever the angle.
      {"one axis: horizontal", {-15, 120}, Axes::Horizontal, 0, true, true, {-0.1f, 0}, -1, 0},
      {"one axis: vertical", {120, 15}, Axes::Vertical, 0, true, true, {0, 0.1f}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stick->axes = c.axes;
    stick->deadZone = c.deadZone;
    stick->snapHorizontal = c.snapX;
    stick->snapVertical = c.snapY;
    touchDown(0, center);  // on the base; then out to where the case needs
    touchMove(0, center + c.offset);
    EXPECT_NEAR(stick->input().x, c.input.x, 1e-6f);
    EXPECT_NEAR(stick->input().y, c.input.y, 1e-6f);
    EXPECT_NEAR(stick->horizontal(), c.horizontal, 1e-6f);
    EXPECT_NEAR(stick->vertical(), c.vertical, 1e-6f);
    touchUp(0);
    EXPECT_EQ(stick->input(), Vec2(0, 0)) << "release";
  }
}

TEST_F(JoystickTest, FollowsTheDragAndReturnsToTheCentreOnRelease) {
  stick->handleRange = 0.5f;
  touchDown(0, center + Vec2(-75, 0));
  EXPECT_EQ(stick->input(), Vec2(-0.5f, 0));
  touchMove(0, center + Vec2(0, 300));
  EXPECT_EQ(stick->input(), Vec2(0, 1));
  EXPECT_EQ(stick->handleOffset(), Vec2(0, 50))
      << "canvas units: deflection x half the base (100) x the handle range";
  touchUp(0);
  EXPECT_EQ(stick->input(), Vec2(0, 0));
  EXPECT_EQ(stick->handleOffset(), Vec2(0, 0));
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(stick->horizontal(), 0.0f);
  EXPECT_EQ(stick->vertical(), 0.0f);
}

TEST_F(JoystickTest, TracksTheFingerThatPressedItUntilThatFingerLifts) {
  touchDown(4, center + Vec2(75, 0));
  touchDown(5, center + Vec2(0, 75));  // a second finger on the base takes nothing over
  EXPECT_EQ(stick->input(), Vec2(0.5f, 0));
  EXPECT_EQ(stick->pointerId(), 4);
  touchMove(5, center + Vec2(-75, 0));
  EXPECT_EQ(stick->input(), Vec2(0.5f, 0));
  touchMove(4, center + Vec2(900, 0));  // well off the base: still this stick's finger
  EXPECT_EQ(stick->input(), Vec2(1, 0));
  touchUp(5);
  EXPECT_EQ(stick->input(), Vec2(1, 0));
  EXPECT_TRUE(stick->held());
  touchUp(4);
  EXPECT_EQ(stick->input(), Vec2(0, 0));

  touchDown(5, center + Vec2(0, -75));  // free again: the next finger takes it
  EXPECT_EQ(stick->input(), Vec2(0, -0.5f));
  EXPECT_EQ(stick->pointerId(), 5);
}

TEST_F(JoystickTest, DisablingLetsGo) {
  touchDown(0, center + Vec2(75, 0));
  stick->setEnabled(false);
  EXPECT_EQ(stick->input(), Vec2(0, 0));
  touchMove(0, center + Vec2(100, 0));
  stick->setEnabled(true);
  touchMove(0, center + Vec2(120, 0));
  EXPECT_EQ(stick->input(), Vec2(0, 0)) << "the old press does not come back";
  touchUp(0);
}

TEST_F(JoystickTest, ABaseWithNoExtentOnAnAxisReadsZeroThere) {
  base->size = {0, 200};
  touchDown(0, center + Vec2(0, 75));  // a zero-width rectangle still holds its centre line
  EXPECT_EQ(stick->input(), Vec2(0, 0.5f));
  touchMove(0, center + Vec2(40, 75));
  EXPECT_EQ(stick->input(), Vec2(0, 0.5f)) << "not an infinite or undefined deflection";
  EXPECT_TRUE(std::isfinite(stick->horizontal()));
}

}  // namespace
