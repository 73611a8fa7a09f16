/*
 * Turns SDL events into calls on Input and hands back to the caller the few that concern the
 * window or the program. Keyboard keys, pad buttons and triggers meet in one set of holder bits
 * per key, so a key shared by several sources goes down with the first and up with the last. Stick
 * positions are only stored while events arrive; finishEvents() applies them, so it has to run
 * every frame after that frame's events. Positions depend on the geometry last given to
 * setGeometry().
 */
#include "engine/platform/SdlEventTranslator.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// SDL's axis values run from -32768 to 32767, so the lowest one scales to just below -1 and
// padAxis() clamps it.
constexpr float kAxisScale = 1.0f / 32767.0f;

// Mouse buttons in SDL's numbering to the engine's: left 0, right 1, middle 2; -1 for others.
int engineButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// Relies on Key listing the letters, the digits 1 to 9 and F1 to F12 as consecutive values in
// SDL's order.
Key offset(Key first, int by) {
  return static_cast<Key>(static_cast<int>(first) + by);
}

}  // namespace

Key keyFromScancode(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return offset(Key::A, scancode - SDL_SCANCODE_A);
  // SDL's digit row runs 1..9, then 0.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return offset(Key::Alpha1, scancode - SDL_SCANCODE_1);
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return offset(Key::F1, scancode - SDL_SCANCODE_F1);
  switch (scancode) {
    case SDL_SCANCODE_0:
      return Key::Alpha0;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Return;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightControl;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    case SDL_SCANCODE_UP:
      return Key::UpArrow;
    case SDL_SCANCODE_DOWN:
      return Key::DownArrow;
    case SDL_SCANCODE_LEFT:
      return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT:
      return Key::RightArrow;
    default:
      return Key::None;
  }
}

SdlEventTranslator::SdlEventTranslator(GamepadSettings gamepad) : settings_(gamepad) {
  // Kept below 1 because stick() divides by 1 - deadZone.
  settings_.deadZone = std::clamp(settings_.deadZone, 0.0f, 0.95f);
}

void SdlEventTranslator::setGeometry(Input& input, int windowWidth, int windowHeight,
                                     int drawableWidth, int drawableHeight) {
  // The window sizes are divisors when positions are scaled, so a zero must not be stored; the
  // last usable geometry stays in force.
  if (windowWidth < 1 || windowHeight < 1 || drawableWidth < 1 || drawableHeight < 1) return;
  windowWidth_ = windowWidth;
  windowHeight_ = windowHeight;
  drawableWidth_ = drawableWidth;
  drawableHeight_ = drawableHeight;
  input.setScreenSize(drawableWidth, drawableHeight);
}

void SdlEventTranslator::setGamepad(Input& input, int32_t instanceId) {
  if (instanceId == gamepad_) return;
  // Events from the old pad are dropped by id after the change, so its key releases would not get
  // through; what it holds is let go here.
  releasePad(input);
  gamepad_ = instanceId;
}

PlatformRequest SdlEventTranslator::translate(const SDL_Event& event, Input& input) {
  switch (event.type) {
    case SDL_QUIT:
      return PlatformRequest::Quit;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) return PlatformRequest::Resized;
      return PlatformRequest::None;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // F11 reaches the game as a key besides asking for fullscreen. Repeats are left out of the
      // request, so holding the key toggles once.
      keyboard(event.key, input);
      if (event.type == SDL_KEYDOWN && !event.key.repeat &&
          event.key.keysym.scancode == SDL_SCANCODE_F11)
        return PlatformRequest::ToggleFullscreen;
      return PlatformRequest::None;
    case SDL_MOUSEMOTION:
      mouseMotion(event.motion, input);
      return PlatformRequest::None;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouseButton(event.button, input);
      return PlatformRequest::None;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      finger(event.tfinger, input);
      return PlatformRequest::None;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      padButton(event.cbutton, input);
      return PlatformRequest::None;
    case SDL_CONTROLLERAXISMOTION:
      padAxis(event.caxis, input);
      return PlatformRequest::None;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (event.cdevice.which == gamepad_) setGamepad(input, -1);
      return PlatformRequest::None;
    default:
      return PlatformRequest::None;
  }
}

void SdlEventTranslator::finishEvents(Input& input, float frameSeconds) {
  for (Finger& f : fingers_)
    if (f.slot == Slot::Lifted) f.slot = Slot::Free;
  applyLeftStick(input);
  // SDL reports an axis only when it changes, so a stick held still keeps turning the view from
  // its stored position.
  applyRightStick(input, frameSeconds);
}

void SdlEventTranslator::keyboard(const SDL_KeyboardEvent& event, Input& input) {
  // Dropped before the Escape step, so that holding Escape does not free the cursor again if the
  // game locks it meanwhile.
  if (event.repeat) return;
  const Key key = keyFromScancode(event.keysym.scancode);
  if (key == Key::None) return;
  if (event.type == SDL_KEYUP) {
    release(input, key, kKeyboard);
    return;
  }
  // Escape always hands the cursor back, whatever the game did with it.
  if (key == Key::Escape && input.cursorLock() != CursorLock::None) {
    input.setCursorLock(CursorLock::None);
    input.setCursorVisible(true);
  }
  // Escape still goes on to the game as a key. The pad's Start button is bound to Escape too, but
  // calls press() directly and so skips the cursor step.
  press(input, key, kKeyboard);
}

void SdlEventTranslator::mouseMotion(const SDL_MouseMotionEvent& event, Input& input) {
  // Touches already reach the pointer through Input; SDL's mouse copies of them would count
  // twice.
  if (event.which == SDL_TOUCH_MOUSEID) return;
  const Vec2 position = pointToPixels(float(event.x), float(event.y));
  if (mouseFingerDown_) {
    input.touchMoved(kMouseFingerId, position);
    return;
  }
  const float sx = float(drawableWidth_) / float(windowWidth_);
  const float sy = float(drawableHeight_) / float(windowHeight_);
  input.mouseMovedTo(position);
  // SDL counts y downwards. In a 1280x720 window with a 2560x1440 drawable, an xrel of 3 and a
  // yrel of 4 become (6, -8).
  input.mouseMoved(Vec2{float(event.xrel) * sx, -float(event.yrel) * sy});
}

void SdlEventTranslator::mouseButton(const SDL_MouseButtonEvent& event, Input& input) {
  if (event.which == SDL_TOUCH_MOUSEID) return;
  const int button = engineButton(event.button);
  if (button < 0) return;
  const Vec2 position = pointToPixels(float(event.x), float(event.y));
  const bool down = event.type == SDL_MOUSEBUTTONDOWN;
  // A release is matched to its press by the flags that press set, not by the current switches,
  // which may have changed in between. Without this a touch could stay open, or Input could get a
  // button release with no press before it.
  if (button == 0 && !down) {
    if (swallowRelease_) {
      swallowRelease_ = false;
      return;
    }
    if (mouseFingerDown_) {
      mouseFingerDown_ = false;
      input.touchMoved(kMouseFingerId, position);
      input.touchEnded(kMouseFingerId);
      return;
    }
  }
  if (button == 0 && down) {
    // Tested before the finger mode, so with both switches on the click that locks the cursor
    // starts no touch.
    if (lockOnClick_ && input.cursorLock() == CursorLock::None) {
      input.setCursorLock(CursorLock::Locked);
      input.setCursorVisible(false);
      swallowRelease_ = true;
      return;
    }
    if (mouseAsFinger_) {
      mouseFingerDown_ = true;
      input.touchBegan(kMouseFingerId, position);
      return;
    }
  }
  input.mouseMovedTo(position);
  if (down)
    input.mouseButtonDown(button);
  else
    input.mouseButtonUp(button);
}

void SdlEventTranslator::finger(const SDL_TouchFingerEvent& event, Input& input) {
  // SDL's touch copies of mouse events; the mouse reports itself.
  if (event.touchId == SDL_MOUSE_TOUCHID) return;
  input.setTouchSupported(true);
  const Vec2 position = fingerToPixels(event.x, event.y);
  int slot = fingerSlot(event.fingerId);
  // A second down event for a finger that already has a slot falls through and counts as a move.
  if (event.type == SDL_FINGERDOWN && slot < 0) {
    // The lowest free id; one lifted this frame stays out until the next, so a frame never
    // reports two touches with one id.
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
      if (fingers_[i].slot != Slot::Free) continue;
      fingers_[i] = Finger{event.fingerId, Slot::Down};
      input.touchBegan(int(i), position);
      return;
    }
    return;  // more fingers than the engine tracks: this one is ignored until it lifts
  }
  if (slot < 0) return;
  // A lift carries a position too, so the touch moves there before it ends.
  input.touchMoved(slot, position);
  if (event.type == SDL_FINGERUP) {
    input.touchEnded(slot);
    fingers_[std::size_t(slot)].slot = Slot::Lifted;
  }
}

void SdlEventTranslator::padButton(const SDL_ControllerButtonEvent& event, Input& input) {
  if (event.which != gamepad_) return;
  for (std::size_t i = 0; i < kGamepadBindings.size(); ++i) {
    const GamepadBinding& b = kGamepadBindings[i];
    if (b.source != GamepadBinding::Source::Button || b.code != event.button) continue;
    if (event.type == SDL_CONTROLLERBUTTONDOWN)
      press(input, b.key, padBit(i));
    else
      release(input, b.key, padBit(i));
  }
}

void SdlEventTranslator::padAxis(const SDL_ControllerAxisEvent& event, Input& input) {
  if (event.which != gamepad_ || event.axis >= padAxes_.size()) return;
  const float value = std::clamp(float(event.value) * kAxisScale, -1.0f, 1.0f);
  padAxes_[event.axis] = value;
  for (std::size_t i = 0; i < kGamepadBindings.size(); ++i) {
    const GamepadBinding& b = kGamepadBindings[i];
    if (b.source != GamepadBinding::Source::Trigger || b.code != event.axis) continue;
    // Runs on each movement of the trigger, but press() and release() ignore repeats from one
    // holder, so only crossing the threshold matters. At the default 0.5, a raw value of 16384 is
    // the first to count as pressed.
    if (value > settings_.triggerThreshold)
      press(input, b.key, padBit(i));
    else
      release(input, b.key, padBit(i));
  }
}

void SdlEventTranslator::applyLeftStick(Input& input) {
  const Vec2 move = stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY);
  // An exact comparison is enough, since stick() returns a true zero inside the dead zone.
  if (move == Vec2{0.0f}) {
    // Back in the dead zone: hand the axes back to the keyboard.
    if (movingByStick_) {
      // Cleared only if the stick set them, so a resting pad does not disturb overrides made
      // elsewhere.
      input.setAxisOverride(Input::kAxisNames[0], std::nullopt);
      input.setAxisOverride(Input::kAxisNames[1], std::nullopt);
      movingByStick_ = false;
    }
    return;
  }
  input.setAxisOverride(Input::kAxisNames[0], move.x);
  input.setAxisOverride(Input::kAxisNames[1], move.y);
  movingByStick_ = true;
}

void SdlEventTranslator::applyRightStick(Input& input, float frameSeconds) {
  const Vec2 look = stick(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY);
  if (look == Vec2{0.0f}) return;
  // Scaling by the frame's time keeps the turning speed independent of the frame rate: at 900
  // pixels per second, a stick reading of 0.5 adds 9 pixels in a 0.02 s frame.
  input.mouseMoved(look * (settings_.lookSpeed * frameSeconds));
}

// With Left Shift held on the keyboard (bit 1) and then the left shoulder button pressed (index 2,
// bit 8), the holders become 9 and no second keyDown is sent.
void SdlEventTranslator::press(Input& input, Key key, uint16_t holder) {
  uint16_t& holders = keyHolders_[std::size_t(key)];
  const bool wasHeld = holders != 0;
  holders |= holder;
  if (!wasHeld) input.keyDown(key);
}

void SdlEventTranslator::release(Input& input, Key key, uint16_t holder) {
  uint16_t& holders = keyHolders_[std::size_t(key)];
  // Asking to release a key the holder does not have is normal: releasePad() tries each binding in
  // the table, and a trigger below its threshold asks again with each event.
  if ((holders & holder) == 0) return;
  holders &= uint16_t(~holder);
  if (holders == 0) input.keyUp(key);
}

void SdlEventTranslator::releasePad(Input& input) {
  for (std::size_t i = 0; i < kGamepadBindings.size(); ++i)
    release(input, kGamepadBindings[i].key, padBit(i));
  // The axes must be zeroed before applyLeftStick(), which then finds the stick centred and drops
  // its overrides at once.
  padAxes_.fill(0.0f);
  applyLeftStick(input);
}

Vec2 SdlEventTranslator::stick(int xAxis, int yAxis) const {
  const Vec2 raw{padAxes_[std::size_t(xAxis)], -padAxes_[std::size_t(yAxis)]};
  const float length = glm::length(raw);
  // This also catches a length of 0 when the dead zone is 0, ahead of the division by length.
  if (length <= settings_.deadZone) return Vec2{0.0f};
  // Rescaled so the deflection starts from 0 at the dead zone's edge and reaches 1 at full.
  const float scaled = std::min(1.0f, (length - settings_.deadZone) / (1.0f - settings_.deadZone));
  // Direction is kept and only the length changes: with a dead zone of 0.2, a deflection of 0.6
  // reads as 0.5.
  return raw * (scaled / length);
}

Vec2 SdlEventTranslator::pointToPixels(float x, float y) const {
  const float sx = float(drawableWidth_) / float(windowWidth_);
  const float sy = float(drawableHeight_) / float(windowHeight_);
  // Window y 0 is the top, which becomes the highest pixel row: 719 for a drawable 720 high.
  return Vec2{x * sx, float(drawableHeight_ - 1) - y * sy};
}

Vec2 SdlEventTranslator::fingerToPixels(float x, float y) const {
  // Scaled by size - 1 so that the far edge stays on the last pixel: x = 1 gives 1279 in a
  // drawable 1280 wide.
  return Vec2{std::clamp(x, 0.0f, 1.0f) * float(drawableWidth_ - 1),
              (1.0f - std::clamp(y, 0.0f, 1.0f)) * float(drawableHeight_ - 1)};
}

// Lifted slots do not match, so an id that SDL uses again within the same frame starts a new touch
// in another slot.
int SdlEventTranslator::fingerSlot(SDL_FingerID id) const {
  for (std::size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i].slot == Slot::Down && fingers_[i].id == id) return int(i);
  return -1;
}

}  // namespace engine
