#pragma once
// SDL events as the engine's raw input events. The translation depends only on the event and
// the translator's own state (window geometry, finger slots, gamepad sticks, the mode
// switches), so tests drive it with hand-made SDL_Event values and no window; SdlInput feeds it
// the events of the real window.
//
// Positions become pixels of the drawable with the origin at the bottom-left: window points are
// scaled by drawable size / window size, touch coordinates (0..1 over the window) by the
// drawable size. Motion deltas are scaled the same way, with up positive.

#include <SDL.h>

#include <array>
#include <cstdint>

#include "engine/input/Input.h"
#include "engine/input/Keys.h"

namespace engine {

// What an event asks of the platform besides input.
enum class PlatformRequest : uint8_t { None, Quit, ToggleFullscreen, Resized };

struct GamepadSettings {
  float deadZone = 0.2f;          // stick deflection (0..1, radial) that reads as centred
  float lookSpeed = 900.0f;       // look in pixels per second at full right-stick deflection
  float triggerThreshold = 0.5f;  // trigger travel (0..1) beyond which it counts as pressed
};

// The gamepad's buttons and triggers as keyboard keys, so that every control reading a key
// works with a pad. This table is the whole mapping.
struct GamepadBinding {
  enum class Source : uint8_t { Button, Trigger };
  Source source;
  int code;  // SDL_GameControllerButton, or SDL_GameControllerAxis of a trigger
  Key key;
};
inline constexpr std::array<GamepadBinding, 9> kGamepadBindings{{
    {GamepadBinding::Source::Button, SDL_CONTROLLER_BUTTON_A, Key::Space},                 // jump
    {GamepadBinding::Source::Button, SDL_CONTROLLER_BUTTON_B, Key::LeftControl},           // crouch
    {GamepadBinding::Source::Button, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::LeftShift},  // run
    {GamepadBinding::Source::Trigger, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Key::LeftShift},   // run
    {GamepadBinding::Source::Button, SDL_CONTROLLER_BUTTON_START, Key::Escape},  // pause menu
    {GamepadBinding::Source::Button, SDL_CONTROLLER_BUTTON_DPAD_UP, Key::UpArrow},
    {GamepadBinding::Source::Button, SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::DownArrow},
    {GamepadBinding::Source::Button, SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::LeftArrow},
    {GamepadBinding::Source::Button, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::RightArrow},
}};

// The finger id of the mouse standing in for a finger; real fingers take 0..kMaxTouches-1.
inline constexpr int kMouseFingerId = Input::kMaxTouches;

// The engine key at this physical key position, or Key::None for keys the engine has not.
Key keyFromScancode(SDL_Scancode scancode);

class SdlEventTranslator {
 public:
  explicit SdlEventTranslator(GamepadSettings gamepad = {});

  // The window's size in points and its drawable's in pixels; sets the input's screen size.
  // Sizes below 1 (a minimised window) are ignored.
  void setGeometry(Input& input, int windowWidth, int windowHeight, int drawableWidth,
                   int drawableHeight);

  // The left mouse button as one finger (kMouseFingerId): press, drag and release become a
  // touch, and the button itself reports nothing. A press in progress finishes the way it began.
  void setMouseAsFinger(bool on) { mouseAsFinger_ = on; }
  bool mouseAsFinger() const { return mouseAsFinger_; }

  // A left click while the cursor is free locks it again and hides it; that click goes no
  // further, so coming back to the game does not also act in it.
  void setLockOnClick(bool on) { lockOnClick_ = on; }
  bool lockOnClick() const { return lockOnClick_; }

  // The gamepad (SDL joystick instance id) whose events count; -1 for none. A change releases
  // whatever the previous pad held.
  void setGamepad(Input& input, int32_t instanceId);
  int32_t gamepad() const { return gamepad_; }

  PlatformRequest translate(const SDL_Event& event, Input& input);
  // Once per frame, after its events: the sticks become the movement axes and look motion for
  // `frameSeconds`, and finger slots freed during the frame become free for the next one.
  void finishEvents(Input& input, float frameSeconds);

 private:
  enum class Slot : uint8_t { Free, Down, Lifted };
  struct Finger {
    SDL_FingerID id = 0;
    Slot slot = Slot::Free;
  };
  // Who holds a key: the keyboard, or a binding of the pad (bit 1 + its index in the table).
  static constexpr uint16_t kKeyboard = 1;
  static constexpr uint16_t padBit(std::size_t binding) { return uint16_t(2u << binding); }
  static_assert(kGamepadBindings.size() < 16, "a holder bit for the keyboard and each binding");

  void keyboard(const SDL_KeyboardEvent& event, Input& input);
  void mouseMotion(const SDL_MouseMotionEvent& event, Input& input);
  void mouseButton(const SDL_MouseButtonEvent& event, Input& input);
  void finger(const SDL_TouchFingerEvent& event, Input& input);
  void padButton(const SDL_ControllerButtonEvent& event, Input& input);
  void padAxis(const SDL_ControllerAxisEvent& event, Input& input);
  void applyLeftStick(Input& input);
  void applyRightStick(Input& input, float frameSeconds);
  void press(Input& input, Key key, uint16_t holder);
  void release(Input& input, Key key, uint16_t holder);
  void releasePad(Input& input);
  Vec2 stick(int xAxis, int yAxis) const;  // up positive, dead zone applied
  Vec2 pointToPixels(float x, float y) const;
  Vec2 fingerToPixels(float x, float y) const;
  int fingerSlot(SDL_FingerID id) const;

  GamepadSettings settings_;
  bool mouseAsFinger_ = false;
  bool lockOnClick_ = false;
  bool mouseFingerDown_ = false;
  bool swallowRelease_ = false;  // the release of a click that locked the cursor
  int windowWidth_ = 1280;
  int windowHeight_ = 720;
  int drawableWidth_ = 1280;
  int drawableHeight_ = 720;
  std::array<Finger, Input::kMaxTouches> fingers_{};
  std::array<uint16_t, kKeyCount> keyHolders_{};
  int32_t gamepad_ = -1;
  std::array<float, SDL_CONTROLLER_AXIS_MAX> padAxes_{};  // -1..1, SDL's directions
  bool movingByStick_ = false;                            // the left stick holds the axis overrides
};

}  // namespace engine
