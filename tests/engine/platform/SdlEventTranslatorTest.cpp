/*
 * Feeds hand-built SDL events to an SdlEventTranslator and checks what the game would then read
 * from Input. An event goes through send, which lets the translator write to Input and returns any
 * request meant for the platform layer. A call to frame then closes the batch, and key, mouse,
 * touch and axis state is read after it. Translator and Input keep their state between frames, so
 * held keys, stick positions and finger ids carry over from one step of a test to the next. The
 * gamepad tests add a chosen pad to the same setup.
 */
#include "engine/platform/SdlEventTranslator.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace engine {
namespace {

// Synthetic SDL events: the translator reads only the fields below, and no SDL subsystem needs
// to be running for them.
SDL_Event keyEvent(uint32_t type, SDL_Scancode scancode, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  // SDL's scancode names a key by its place on the keyboard, so bindings such as W and A keep
  // their position on other layouts.
  e.key.keysym.scancode = scancode;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}
// Position and relative motion are separate arguments and need not agree; tests that check the
// delta rely on xrel and yrel alone. Passing SDL_TOUCH_MOUSEID as which marks the event as made
// from a touch.
SDL_Event motion(int x, int y, int xrel, int yrel, uint32_t which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  return e;
}
// Here which is the button number. The mouse's own id is e.button.which, which a test has to set
// itself.
SDL_Event button(uint32_t type, uint8_t which, int x = 0, int y = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}
// SDL gives finger positions as fractions of the window, 0 to 1, with y down. The default device
// differs from SDL_MOUSE_TOUCHID, so these count as real touches.
SDL_Event fingerEvent(uint32_t type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
// The default pad id is the one SdlGamepad selects; another id stands for a second pad.
SDL_Event padButton(uint32_t type, SDL_GameControllerButton which, SDL_JoystickID pad = 7) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.which = pad;
  e.cbutton.button = uint8_t(which);
  return e;
}
SDL_Event padAxis(SDL_GameControllerAxis axis, int value, SDL_JoystickID pad = 7) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = uint8_t(axis);
  e.caxis.value = int16_t(value);
  return e;
}
SDL_Event typed(uint32_t type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// A quarter of a second is exact in binary, and four frames make one second.
constexpr float kDt = 0.25f;

// A window of 640x360 points on a drawable of 1280x720 pixels (a dense screen).
class SdlTranslation : public ::testing::Test {
 protected:
  Input input;
  SdlEventTranslator translator;

  SdlTranslation() { translator.setGeometry(input, 640, 360, 1280, 720); }

  PlatformRequest send(const SDL_Event& e) { return translator.translate(e, input); }
  // The translator hands over what it gathered before Input starts the new frame, so the getters
  // show these events in that frame. The other order would leave them a frame late.
  void frame() {
    translator.finishEvents(input, kDt);
    input.beginFrame(kDt);
  }
};

TEST_F(SdlTranslation, ScancodesBecomeEngineKeys) {
  const std::vector<std::pair<SDL_Scancode, Key>> cases = {
      {SDL_SCANCODE_A, Key::A},
      {SDL_SCANCODE_W, Key::W},
      {SDL_SCANCODE_Z, Key::Z},
      {SDL_SCANCODE_1, Key::Alpha1},
      {SDL_SCANCODE_3, Key::Alpha3},
      {SDL_SCANCODE_9, Key::Alpha9},
      {SDL_SCANCODE_0, Key::Alpha0},
      {SDL_SCANCODE_SPACE, Key::Space},
      {SDL_SCANCODE_LSHIFT, Key::LeftShift},
      {SDL_SCANCODE_RSHIFT, Key::RightShift},
      {SDL_SCANCODE_LCTRL, Key::LeftControl},
      {SDL_SCANCODE_RCTRL, Key::RightControl},
      {SDL_SCANCODE_ESCAPE, Key::Escape},
      {SDL_SCANCODE_UP, Key::UpArrow},
      {SDL_SCANCODE_DOWN, Key::DownArrow},
      {SDL_SCANCODE_LEFT, Key::LeftArrow},
      {SDL_SCANCODE_RIGHT, Key::RightArrow},
      {SDL_SCANCODE_TAB, Key::Tab},
      {SDL_SCANCODE_RETURN, Key::Return},
      {SDL_SCANCODE_F1, Key::F1},
      {SDL_SCANCODE_F11, Key::F11},
      {SDL_SCANCODE_F12, Key::F12},
      {SDL_SCANCODE_CAPSLOCK, Key::None},
      {SDL_SCANCODE_F13, Key::None},
  };
  // Each key is released before the next is pressed, which the sweep at the end needs to find
  // nothing held. F11 is checked here too: besides asking for full screen it still reaches Input
  // as a key.
  for (const auto& [scancode, key] : cases) {
    EXPECT_EQ(keyFromScancode(scancode), key) << SDL_GetScancodeName(scancode);
    if (key == Key::None) continue;
    send(keyEvent(SDL_KEYDOWN, scancode));
    frame();
    EXPECT_TRUE(input.getKeyDown(key)) << keyName(key);
    send(keyEvent(SDL_KEYUP, scancode));
    frame();
    EXPECT_TRUE(input.getKeyUp(key)) << keyName(key);
  }
  // Keys the engine does not have reach nothing.
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_CAPSLOCK));
  frame();
  for (std::size_t k = 1; k < kKeyCount; ++k)
    EXPECT_FALSE(input.getKey(Key(k))) << k;
}

TEST_F(SdlTranslation, KeyRepeatsAreIgnored) {
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_W));
  frame();
  // Released, then a late repeat of the same key: the key stays released.
  send(keyEvent(SDL_KEYUP, SDL_SCANCODE_W));
  // Both events fall in one frame. If the repeat counted as a press, W would be held with no
  // release left to come.
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_W, true));
  frame();
  EXPECT_TRUE(input.getKeyUp(Key::W));
  EXPECT_FALSE(input.getKey(Key::W));
  frame();
  EXPECT_FALSE(input.getKey(Key::W));
}

TEST_F(SdlTranslation, PlatformRequests) {
  EXPECT_EQ(send(typed(SDL_QUIT)), PlatformRequest::Quit);
  EXPECT_EQ(send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11)), PlatformRequest::ToggleFullscreen);
  // Only the first press toggles; otherwise holding F11 would flip the window back and forth.
  EXPECT_EQ(send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11, true)), PlatformRequest::None);
  EXPECT_EQ(send(keyEvent(SDL_KEYUP, SDL_SCANCODE_F11)), PlatformRequest::None);
  SDL_Event resized = typed(SDL_WINDOWEVENT);
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  EXPECT_EQ(send(resized), PlatformRequest::Resized);
  EXPECT_EQ(send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A)), PlatformRequest::None);
}

TEST_F(SdlTranslation, GeometrySetsTheScreenSizeAndIgnoresAMinimisedWindow) {
  EXPECT_EQ(input.screenWidth(), 1280);
  EXPECT_EQ(input.screenHeight(), 720);
  translator.setGeometry(input, 800, 600, 800, 600);
  EXPECT_EQ(input.screenWidth(), 800);
  EXPECT_EQ(input.screenHeight(), 600);
  // A zero size must leave the previous geometry whole, including its scale. The motion below
  // shows that: at 800x600 and scale 1, the top row y = 0 becomes 599 - 0 = 599.
  translator.setGeometry(input, 0, 0, 0, 0);
  EXPECT_EQ(input.screenWidth(), 800);
  send(motion(0, 0, 0, 0));
  frame();
  EXPECT_EQ(input.mousePosition(), (Vec2{0.0f, 599.0f}));
}

TEST_F(SdlTranslation, MouseButtonsAndMotionInDrawablePixelsFromTheBottomLeft) {
  send(motion(100, 50, 3, -4));
  // Two motions in one frame: the later position wins, but the relative motion adds up. In x that
  // is (3 + 10) * 2 = 26, in y (-4 + 10) * 2 = 12, negated because y turns upwards.
  send(motion(110, 60, 10, 10));
  frame();
  // Points scaled by 2; y counted up from the bottom row.
  EXPECT_EQ(input.mousePosition(), (Vec2{220.0f, 719.0f - 120.0f}));
  EXPECT_EQ(input.mouseDelta(), (Vec2{26.0f, -12.0f}));

  // SDL numbers the middle button 2 and the right one 3, while the engine has right as 1 and
  // middle as 2, so subtracting one would swap them.
  const std::vector<std::pair<uint8_t, int>> buttons = {
      {SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}};
  for (const auto& [sdl, engineButton] : buttons) {
    // The press carries its own position, which must move the pointer without a motion event: 320
    // * 2 = 640 and 719 - 180 * 2 = 359.
    send(button(SDL_MOUSEBUTTONDOWN, sdl, 320, 180));
    frame();
    EXPECT_TRUE(input.getMouseButtonDown(engineButton)) << engineButton;
    EXPECT_EQ(input.mousePosition(), (Vec2{640.0f, 359.0f}));
    send(button(SDL_MOUSEBUTTONUP, sdl, 320, 180));
    frame();
    EXPECT_TRUE(input.getMouseButtonUp(engineButton)) << engineButton;
  }
  send(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1));  // no such engine button: ignored
  frame();
  for (int b = 0; b < Input::kMouseButtonCount; ++b)
    EXPECT_FALSE(input.getMouseButton(b));
}

// SDL can report one touch as a mouse event as well, and a mouse as a touch, each marked by a
// special id. Taking both would count a single action twice.
TEST_F(SdlTranslation, MouseCopiesOfTouchesAndTouchCopiesOfTheMouseAreIgnored) {
  send(motion(100, 100, 5, 5, SDL_TOUCH_MOUSEID));
  SDL_Event press = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100);
  press.button.which = SDL_TOUCH_MOUSEID;
  send(press);
  send(fingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  frame();
  EXPECT_EQ(input.mouseDelta(), (Vec2{0.0f, 0.0f}));
  EXPECT_FALSE(input.getMouseButton(0));
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(SdlTranslation, EscapeFreesTheCursorAndAClickLocksItAgainWhenAsked) {
  input.setCursorLock(CursorLock::Locked);
  input.setCursorVisible(false);
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  frame();
  EXPECT_EQ(input.cursorLock(), CursorLock::None);
  EXPECT_TRUE(input.cursorVisible());
  EXPECT_TRUE(input.getKeyDown(Key::Escape));

  // Without lock-on-click a click is only a click.
  send(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10));
  // Press and release arrive in the same frame, and the press must still be seen.
  send(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10));
  frame();
  EXPECT_TRUE(input.getMouseButtonDown(0));
  EXPECT_EQ(input.cursorLock(), CursorLock::None);

  // With it, the click that takes the cursor back is not passed on, press nor release.
  translator.setLockOnClick(true);
  send(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10));
  frame();
  EXPECT_EQ(input.cursorLock(), CursorLock::Locked);
  EXPECT_FALSE(input.cursorVisible());
  EXPECT_FALSE(input.getMouseButtonDown(0));
  // The release is swallowed as well, or the game would see a button go up that it never saw go
  // down.
  send(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10));
  frame();
  EXPECT_FALSE(input.getMouseButtonUp(0));
  // Locked, the next click is an ordinary one.
  send(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10));
  frame();
  EXPECT_TRUE(input.getMouseButtonDown(0));
  send(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10));
  frame();
  EXPECT_TRUE(input.getMouseButtonUp(0));
}

TEST_F(SdlTranslation, MouseAsFingerMakesTheLeftButtonOneTouch) {
  translator.setMouseAsFinger(true);
  send(motion(50, 50, 1, 1));  // hovering moves the pointer as usual
  frame();
  EXPECT_EQ(input.mousePosition(), (Vec2{100.0f, 619.0f}));

  send(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 500, 100));
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).fingerId, kMouseFingerId);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.touch(0).position, (Vec2{1000.0f, 519.0f}));
  EXPECT_TRUE(input.getMouseButtonDown(0));  // the engine's own touch-as-button, once

  // The touch moves from (1000, 519) to (1020, 539), hence a delta of 20 each way. The pointer
  // delta must match it, not double it.
  send(motion(510, 90, 10, -10));
  frame();
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.touch(0).deltaPosition, (Vec2{20.0f, 20.0f}));
  EXPECT_EQ(input.mouseDelta(), (Vec2{20.0f, 20.0f}));  // not counted twice

  // The right button stays a button.
  send(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 510, 90));
  frame();
  EXPECT_TRUE(input.getMouseButtonDown(1));

  // Switching the mode off mid-drag still ends the touch on release.
  translator.setMouseAsFinger(false);
  // An ended touch stays listed for the frame that reports it and is gone after the next one. The
  // release has to follow the press's route, whatever the mode is now, or the touch would never
  // end.
  send(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 520, 90));
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.touch(0).position, (Vec2{1040.0f, 539.0f}));
  EXPECT_TRUE(input.getMouseButtonUp(0));
  frame();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.getMouseButton(0));  // no button was left held underneath
  EXPECT_TRUE(input.getMouseButton(1));
}

TEST_F(SdlTranslation, FingersGetSmallIdsAndPixelPositions) {
  send(fingerEvent(SDL_FINGERDOWN, 9001, 0.5f, 0.25f));
  send(fingerEvent(SDL_FINGERDOWN, 4242, 0.0f, 1.0f));
  frame();
  EXPECT_TRUE(input.touchSupported());
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(0).fingerId, 0);
  // Fractions are scaled by the size less one, so 1.0 lands on the last pixel, 1279, and not one
  // past it. With y flipped, 0.25 becomes 0.75 * 719.
  EXPECT_EQ(input.touch(0).position, (Vec2{0.5f * 1279.0f, 0.75f * 719.0f}));
  EXPECT_EQ(input.touch(1).fingerId, 1);
  EXPECT_EQ(input.touch(1).position, (Vec2{0.0f, 0.0f}));

  send(fingerEvent(SDL_FINGERMOTION, 4242, 1.0f, 0.0f));
  send(fingerEvent(SDL_FINGERMOTION, 777, 0.3f, 0.3f));  // never went down: ignored
  frame();
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(input.touch(1).position, (Vec2{1279.0f, 719.0f}));

  // The first finger lifts and another lands in the same frame: it does not take id 0 yet.
  send(fingerEvent(SDL_FINGERUP, 9001, 0.6f, 0.25f));
  send(fingerEvent(SDL_FINGERDOWN, 5555, 0.1f, 0.1f));
  frame();
  ASSERT_EQ(input.touchCount(), 3);
  EXPECT_EQ(input.touch(0).fingerId, 0);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  // Ids 0 and 1 are still in use in this frame, so the new finger gets 2. Reusing 0 would give two
  // touches in one list the same id.
  EXPECT_EQ(input.touch(2).fingerId, 2);
  // A frame later id 0 is free again.
  send(fingerEvent(SDL_FINGERDOWN, 6666, 0.2f, 0.2f));
  frame();
  ASSERT_EQ(input.touchCount(), 3);
  // List position and finger id are different things: the newest touch comes last in the list but
  // has the lowest free id.
  EXPECT_EQ(input.touch(2).fingerId, 0);
  EXPECT_EQ(input.touch(2).phase, TouchPhase::Began);
}

TEST_F(SdlTranslation, FingersBeyondTheTenTrackedAreIgnoredUntilTheyLift) {
  for (int i = 0; i < Input::kMaxTouches + 1; ++i)
    send(fingerEvent(SDL_FINGERDOWN, 100 + i, 0.05f * float(i), 0.5f));
  frame();
  EXPECT_EQ(input.touchCount(), Input::kMaxTouches);
  // The eleventh finger's moves and lift reach no tracked touch.
  send(fingerEvent(SDL_FINGERMOTION, 100 + Input::kMaxTouches, 0.9f, 0.9f));
  // The extra finger has raw id 110. Had its move or lift been taken for another finger's, one of
  // the touches below would not be Stationary.
  send(fingerEvent(SDL_FINGERUP, 100 + Input::kMaxTouches, 0.9f, 0.9f));
  frame();
  for (int i = 0; i < input.touchCount(); ++i)
    EXPECT_EQ(input.touch(i).phase, TouchPhase::Stationary) << i;
}

// Selects pad 7 on top of the window set up by the base class, whose constructor runs first.
class SdlGamepad : public SdlTranslation {
 protected:
  SdlGamepad() { translator.setGamepad(input, 7); }
};

TEST_F(SdlGamepad, LeftStickDrivesTheAxesOutsideARadialDeadZone) {
  struct Case {
    int x, y;  // SDL's raw values, y down
    float horizontal, vertical;
  };
  const std::vector<Case> cases = {
      {32767, 0, 1.0f, 0.0f},
      {0, -32767, 0.0f, 1.0f},              // pushed up: forwards
      {-32767, 32767, -0.7071f, -0.7071f},  // a corner is clamped to the unit circle
      {19660, 0, 0.5f, 0.0f},               // 0.6 of the way: half, past a dead zone of 0.2
  };
  // The dead zone is cut out and the rest stretched back to full range: 19660 / 32767 is 0.6, and
  // (0.6 - 0.2) / (1 - 0.2) = 0.5. Both axes are sent for each case, since a value stays until the
  // next event for that axis.
  for (const Case& c : cases) {
    send(padAxis(SDL_CONTROLLER_AXIS_LEFTX, c.x));
    send(padAxis(SDL_CONTROLLER_AXIS_LEFTY, c.y));
    frame();
    EXPECT_NEAR(input.getAxis("Horizontal"), c.horizontal, 1e-3) << c.x << ", " << c.y;
    EXPECT_NEAR(input.getAxis("Vertical"), c.vertical, 1e-3) << c.x << ", " << c.y;
  }

  // Inside the dead zone on both axes together (0.13, 0.13: 0.18 from the centre): the keys
  // have the axes back at once.
  send(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 4260));
  send(padAxis(SDL_CONTROLLER_AXIS_LEFTY, 4260));
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_D));
  frame();
  EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), 1.0f);
  EXPECT_FLOAT_EQ(input.getAxisRaw("Vertical"), 0.0f);
  // The raw axis shows the key at once, while the smoothed one is given four more frames, a second
  // in all, to reach 1.
  frame();
  frame();
  frame();
  frame();
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 1.0f);
}

TEST_F(SdlGamepad, RightStickLooksAtTheLookSpeedOverTheFrameTime) {
  send(padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767));
  send(padAxis(SDL_CONTROLLER_AXIS_RIGHTY, 0));
  frame();
  EXPECT_NEAR(input.mouseDelta().x, GamepadSettings{}.lookSpeed * kDt, 1e-2);
  EXPECT_NEAR(input.mouseDelta().y, 0.0f, 1e-6);
  // The x axis is set back to centre because the stick's last value is kept; without this it would
  // go on turning.
  send(padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0));
  send(padAxis(SDL_CONTROLLER_AXIS_RIGHTY, 32767));  // pulled down: looks down
  frame();
  EXPECT_NEAR(input.mouseDelta().y, -GamepadSettings{}.lookSpeed * kDt, 1e-2);
  send(padAxis(SDL_CONTROLLER_AXIS_RIGHTY, 3000));  // inside the dead zone
  frame();
  EXPECT_EQ(input.mouseDelta(), (Vec2{0.0f, 0.0f}));
}

TEST_F(SdlGamepad, ButtonsAndTheTriggerPressTheirKeysAndShareShiftWithTheKeyboard) {
  // Nothing is released inside the loop, so each bound key is still held afterwards. 30000 is
  // about 0.92 of the range, far enough to count a trigger as pressed.
  for (const GamepadBinding& b : kGamepadBindings) {
    if (b.source == GamepadBinding::Source::Button)
      send(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_GameControllerButton(b.code)));
    else
      send(padAxis(SDL_GameControllerAxis(b.code), 30000));
    frame();
    EXPECT_TRUE(input.getKey(b.key)) << keyName(b.key);
  }
  EXPECT_TRUE(input.getKey(Key::Space));
  EXPECT_TRUE(input.getKey(Key::LeftControl));

  // Shift is held by the shoulder, the trigger and the keyboard: it lifts with the last.
  send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT));
  send(padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_LEFTSHOULDER));
  send(padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 10000));  // below the threshold
  frame();
  EXPECT_TRUE(input.getKey(Key::LeftShift));
  // The shoulder and the trigger have let go already, so this is the last source and the key must
  // lift now.
  send(keyEvent(SDL_KEYUP, SDL_SCANCODE_LSHIFT));
  frame();
  EXPECT_TRUE(input.getKeyUp(Key::LeftShift));
  EXPECT_FALSE(input.getKey(Key::LeftShift));

  send(padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A));
  frame();
  EXPECT_TRUE(input.getKeyUp(Key::Space));
}

TEST_F(SdlGamepad, OtherPadsAreIgnoredAndUnpluggingReleasesEverything) {
  send(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A, 8));
  send(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767, 8));
  frame();
  EXPECT_FALSE(input.getKey(Key::Space));
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.0f);

  send(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B));
  send(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
  frame();
  EXPECT_TRUE(input.getKey(Key::LeftControl));
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 1.0f);

  SDL_Event otherGone = typed(SDL_CONTROLLERDEVICEREMOVED);
  // For a removal, SDL puts the pad's instance id here, the same number its button and axis events
  // carry. Pad 8 leaving must not drop pad 7.
  otherGone.cdevice.which = 8;
  send(otherGone);
  frame();
  EXPECT_EQ(translator.gamepad(), 7);

  SDL_Event gone = typed(SDL_CONTROLLERDEVICEREMOVED);
  gone.cdevice.which = 7;
  // No button-up or centring event follows an unplugged pad, so the translator must release its
  // keys and give up the axes itself, or LeftControl would stay down.
  send(gone);
  frame();
  EXPECT_EQ(translator.gamepad(), -1);
  EXPECT_TRUE(input.getKeyUp(Key::LeftControl));
  EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), 0.0f);  // the override is gone
  // Its late events change nothing.
  send(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
  frame();
  EXPECT_FALSE(input.getKey(Key::Space));
}

}  // namespace
}  // namespace engine
