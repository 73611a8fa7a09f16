#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/input/Keys.h"
#include "engine/math/Math.h"

namespace engine {

// Declared here until this header includes engine/math/Math.h, which has the same alias (a
// repeated alias of the same type is legal, so both may be seen together).
using Vec2 = glm::vec2;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0.0f, 0.0f};       // pixels, origin bottom-left
  Vec2 deltaPosition{0.0f, 0.0f};  // pixels since the previous frame; zero in the Began frame
};

enum class CursorLock { None, Locked, Confined };

struct InputEvent;

// Sees every raw event as it is queued and every axis override as it is set, in order: what a
// recording of play keeps to give the same input again.
class InputObserver {
 public:
  virtual ~InputObserver() = default;
  virtual void observe(const InputEvent& event) = 0;
};

// The input state of one frame, plus the raw events that arrive between frames.
//
// Raw events (from the platform layer or a script) are queued in order and take effect at the
// next beginFrame; the queries describe the frame begun last. Screen positions are pixels with
// the origin at the bottom-left. An ordinary frame allocates nothing: key, button and touch
// state live in fixed arrays, and the event queue only allocates when a frame brings more than
// kReservedEvents events (after which it keeps the larger capacity).
class Input {
 public:
  static constexpr int kMouseButtonCount = 3;  // 0 primary, 1 secondary (right), 2 middle
  static constexpr int kMaxTouches = 10;
  static constexpr std::size_t kReservedEvents = 256;

  static constexpr std::array<std::string_view, 2> kAxisNames{"Horizontal", "Vertical"};
  static constexpr float kAxisSensitivity = 3.0f;  // units per second towards a held direction
  static constexpr float kAxisGravity = 3.0f;      // units per second back to 0 when released
  static constexpr float kAxisDeadZone = 0.001f;   // smaller magnitudes read as 0

  Input();

  // --- Raw events, applied at the next beginFrame. -------------------------------------------
  // Key::None is ignored; a key outside the enum throws ArgumentError. A keyDown for a
  // held key (auto-repeat) and a keyUp for a key not held change nothing.
  void keyDown(Key key);
  void keyUp(Key key);
  // Buttons other than 0, 1, 2 throw ArgumentError.
  void mouseButtonDown(int button);
  void mouseButtonUp(int button);
  // Relative motion in pixels; accumulates into mouseDelta. It does not move mousePosition,
  // because a locked cursor reports motion without moving: the platform reports the cursor's
  // place separately with mouseMovedTo.
  void mouseMoved(Vec2 delta);
  // Places the cursor; adds nothing to mouseDelta.
  void mouseMovedTo(Vec2 position);
  // A begin for a finger already down, or beyond kMaxTouches touches in the frame, is ignored;
  // so are moves and ends for a finger that is not down.
  void touchBegan(int fingerId, Vec2 position);
  void touchMoved(int fingerId, Vec2 position);
  void touchEnded(int fingerId);
  void touchCancelled(int fingerId);

  // Applies the queued events and advances the smoothed axes. Called once per frame with the
  // unscaled frame time in seconds; a negative or non-finite time throws ArgumentError.
  void beginFrame(float unscaledDeltaTime);

  // --- Queries for the current frame. -------------------------------------------------------
  // A press and release within one frame report both down and up, and not held.
  bool getKey(Key key) const;      // held
  bool getKeyDown(Key key) const;  // went down this frame
  bool getKeyUp(Key key) const;    // went up this frame

  // Button 0 is also held while any touch is down, with a down edge when the first touch
  // begins and an up edge when the last one ends.
  bool getMouseButton(int button) const;
  bool getMouseButtonDown(int button) const;
  bool getMouseButtonUp(int button) const;
  // While a touch is down, the position follows the oldest one and the delta includes its
  // movement.
  Vec2 mousePosition() const { return mousePosition_; }
  Vec2 mouseDelta() const { return mouseDelta_; }  // pixels since the previous frame

  // Oldest first. A touch reports Ended or Cancelled for exactly one frame, then is gone; one
  // that begins and ends between two frames reports Began, then Ended in the next frame.
  int touchCount() const { return touchCount_; }
  // Throws OutOfRangeError unless 0 <= index < touchCount().
  const Touch& touch(int index) const;

  // Smoothed value in -1..1; the override instead while one is set. Unknown names throw
  // ArgumentError.
  float getAxis(std::string_view name) const;
  // -1, 0 or 1 from the held keys (opposite keys cancel); the override while one is set.
  float getAxisRaw(std::string_view name) const;
  // Scripts and gamepad sticks drive an axis through this; the value is clamped to -1..1 and
  // takes effect at once. The keys keep smoothing underneath, so clearing it (nullopt) resumes
  // from where the keys have brought the axis. NaN throws ArgumentError.
  void setAxisOverride(std::string_view name, std::optional<float> value);

  // --- Devices, screen, cursor (the platform layer sets or reads these). --------------------
  bool keyboardPresent() const { return keyboardPresent_; }
  bool mousePresent() const { return mousePresent_; }
  bool touchSupported() const { return touchSupported_; }
  void setKeyboardPresent(bool present) { keyboardPresent_ = present; }
  void setMousePresent(bool present) { mousePresent_ = present; }
  void setTouchSupported(bool supported) { touchSupported_ = supported; }

  int screenWidth() const { return screenWidth_; }    // pixels
  int screenHeight() const { return screenHeight_; }  // pixels
  // Sizes below 1 throw ArgumentError.
  void setScreenSize(int width, int height);

  // At most one; null for none. It must outlive its time as the observer.
  void setObserver(InputObserver* observer) { observer_ = observer; }

  CursorLock cursorLock() const { return cursorLock_; }
  void setCursorLock(CursorLock lock) { cursorLock_ = lock; }
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }

 private:
  enum class EventType : uint8_t {
    KeyDown,
    KeyUp,
    ButtonDown,
    ButtonUp,
    MouseMoved,
    MouseMovedTo,
    TouchBegan,
    TouchMoved,
    TouchEnded,
    TouchCancelled,
  };
  struct RawEvent {
    EventType type;
    int code;  // key value, mouse button or finger id
    Vec2 vector;
  };

  enum class TouchEnd : uint8_t { None, Ended, Cancelled };
  // Bookkeeping beside each entry of touches_, same index.
  struct TouchTrack {
    Vec2 previousPosition{0.0f, 0.0f};  // position at the previous frame
    bool beganThisFrame = false;
    TouchEnd endNow = TouchEnd::None;   // reported this frame; removed at the next
    TouchEnd endNext = TouchEnd::None;  // began and ended in one frame: reported at the next
  };

  struct Axis {
    std::array<Key, 2> positive;
    std::array<Key, 2> negative;
    float value = 0.0f;
    std::optional<float> overrideValue;
  };

  void queue(EventType type, int code, Vec2 vector);
  void apply(const RawEvent& event);
  void startTouchFrame();
  void finishTouchFrame();
  int findLiveTouch(int fingerId) const;
  void endTouch(int fingerId, TouchEnd end);
  void refreshButton(int button);
  float rawAxis(const Axis& axis) const;
  const Axis& axis(std::string_view name) const;
  Axis& axis(std::string_view name);

  std::vector<RawEvent> events_;

  std::bitset<kKeyCount> keysHeld_;
  std::bitset<kKeyCount> keysDown_;
  std::bitset<kKeyCount> keysUp_;

  std::bitset<kMouseButtonCount> physicalButtonsHeld_;  // from mouse events alone
  std::bitset<kMouseButtonCount> buttonsHeld_;          // mouse and touches together
  std::bitset<kMouseButtonCount> buttonsDown_;
  std::bitset<kMouseButtonCount> buttonsUp_;
  Vec2 mousePosition_{0.0f, 0.0f};
  Vec2 mouseDelta_{0.0f, 0.0f};

  std::array<Touch, kMaxTouches> touches_{};
  std::array<TouchTrack, kMaxTouches> touchTracks_{};
  int touchCount_ = 0;
  int touchesDown_ = 0;  // touches not reporting Ended or Cancelled this frame

  std::array<Axis, kAxisNames.size()> axes_;

  bool keyboardPresent_ = true;
  bool mousePresent_ = true;
  bool touchSupported_ = false;
  int screenWidth_ = 1280;
  int screenHeight_ = 720;
  CursorLock cursorLock_ = CursorLock::None;
  bool cursorVisible_ = true;
  InputObserver* observer_ = nullptr;
};

}  // namespace engine
