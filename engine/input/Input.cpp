/*
 * Turns raw input events that arrive between frames into the per-frame state that queries read.
 * The event methods append to one queue, which also notifies the observer; key, button, pointer
 * and touch queries see no change until beginFrame. That step clears the edges, ages the touches,
 * replays the queue in order, settles the touch phases and then moves the axes, and each stage
 * relies on the one before. Button 0 and the pointer are shared by mouse and touch. Axis overrides
 * bypass the queue and take effect at once.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/input/ScriptedInput.h"

namespace engine {
namespace {

std::size_t keyIndex(Key key) {
  return static_cast<std::size_t>(key);
}

// Queued key codes index the bitsets in apply without another check, so a bad value has to be
// rejected before it is queued.
void checkKey(Key key) {
  if (!isValidKey(key)) {
    throw ArgumentError("Key value " + std::to_string(keyIndex(key)) + " is not a key");
  }
}

void checkButton(int button) {
  if (button < 0 || button >= Input::kMouseButtonCount) {
    throw ArgumentError("Mouse button " + std::to_string(button) +
                        " does not exist (0 primary, 1 secondary, 2 middle)");
  }
}

}  // namespace

Input::Input() {
  events_.reserve(kReservedEvents);
  // Slots follow kAxisNames: 0 is Horizontal and 1 is Vertical. axis() relies on both arrays
  // sharing this index.
  axes_[0].positive = {Key::D, Key::RightArrow};
  axes_[0].negative = {Key::A, Key::LeftArrow};
  axes_[1].positive = {Key::W, Key::UpArrow};
  axes_[1].negative = {Key::S, Key::DownArrow};
}

void Input::queue(EventType type, int code, Vec2 vector) {
  events_.push_back(RawEvent{type, code, vector});
  if (!observer_) return;
  using Seen = InputEvent::Type;
  // Indexed by the EventType value, so the entries must stay in that enum's declaration order:
  // ButtonDown is 2 and picks MouseButtonDown.
  static constexpr Seen kSeen[] = {Seen::KeyDown,       Seen::KeyUp,      Seen::MouseButtonDown,
                                   Seen::MouseButtonUp, Seen::MouseMoved, Seen::MouseMovedTo,
                                   Seen::TouchBegan,    Seen::TouchMoved, Seen::TouchEnded,
                                   Seen::TouchCancelled};
  InputEvent seen;
  seen.type = kSeen[static_cast<size_t>(type)];
  if (type == EventType::KeyDown || type == EventType::KeyUp)
    seen.key = static_cast<Key>(code);
  else
    seen.id = code;
  seen.vector = vector;
  observer_->observe(seen);
}

void Input::keyDown(Key key) {
  checkKey(key);
  // Filtering None before queue also keeps it from reaching the observer.
  if (key != Key::None) queue(EventType::KeyDown, static_cast<int>(key), Vec2{0.0f});
}

void Input::keyUp(Key key) {
  checkKey(key);
  if (key != Key::None) queue(EventType::KeyUp, static_cast<int>(key), Vec2{0.0f});
}

void Input::mouseButtonDown(int button) {
  checkButton(button);
  queue(EventType::ButtonDown, button, Vec2{0.0f});
}

void Input::mouseButtonUp(int button) {
  checkButton(button);
  queue(EventType::ButtonUp, button, Vec2{0.0f});
}

void Input::mouseMoved(Vec2 delta) {
  queue(EventType::MouseMoved, 0, delta);
}
void Input::mouseMovedTo(Vec2 position) {
  queue(EventType::MouseMovedTo, 0, position);
}

void Input::touchBegan(int fingerId, Vec2 position) {
  queue(EventType::TouchBegan, fingerId, position);
}
void Input::touchMoved(int fingerId, Vec2 position) {
  queue(EventType::TouchMoved, fingerId, position);
}
void Input::touchEnded(int fingerId) {
  queue(EventType::TouchEnded, fingerId, Vec2{0.0f});
}
void Input::touchCancelled(int fingerId) {
  queue(EventType::TouchCancelled, fingerId, Vec2{0.0f});
}

void Input::beginFrame(float unscaledDeltaTime) {
  // Checked before anything changes, so a rejected time leaves the previous frame's state and the
  // queued events intact.
  if (!std::isfinite(unscaledDeltaTime) || unscaledDeltaTime < 0.0f) {
    throw ArgumentError("Input frame time must be finite and not negative, got " +
                        std::to_string(unscaledDeltaTime));
  }

  // Edges and motion last one frame, while the held bits carry over.
  keysDown_.reset();
  keysUp_.reset();
  buttonsDown_.reset();
  buttonsUp_.reset();
  mouseDelta_ = Vec2{0.0f};

  // Has to follow the clearing above, because a touch end carried over from last frame can raise
  // button 0's up edge here. It has to precede the events so that finished touches free their
  // slots for new ones.
  startTouchFrame();
  for (const RawEvent& event : events_)
    apply(event);
  events_.clear();  // keeps the capacity
  finishTouchFrame();

  // The axes come after the events, so keys pressed since the last frame already count. With a 0.1
  // s step, a value of 0.5 held towards 1 moves by 3 * 0.1 to 0.8; if the opposite direction is
  // held instead, it restarts at 0 and reaches -0.3.
  for (Axis& a : axes_) {
    const float target = rawAxis(a);
    if (target != 0.0f) {
      // Reversing direction starts from rest instead of gliding back through zero.
      if (a.value * target < 0.0f) a.value = 0.0f;
      a.value = moveTowards(a.value, target, kAxisSensitivity * unscaledDeltaTime);
    } else {
      // Also taken when opposite keys cancel out, so holding both glides back to zero.
      a.value = moveTowards(a.value, 0.0f, kAxisGravity * unscaledDeltaTime);
    }
  }
}

void Input::apply(const RawEvent& event) {
  switch (event.type) {
    case EventType::KeyDown: {
      const auto k = static_cast<std::size_t>(event.code);
      // Testing the held bit stops auto-repeat from raising another down edge. The release case
      // leaves keysDown_ alone, so a quick tap keeps both edges for the frame.
      if (!keysHeld_[k]) {
        keysHeld_[k] = true;
        keysDown_[k] = true;
      }
      break;
    }
    case EventType::KeyUp: {
      const auto k = static_cast<std::size_t>(event.code);
      if (keysHeld_[k]) {
        keysHeld_[k] = false;
        keysUp_[k] = true;
      }
      break;
    }
    case EventType::ButtonDown:
      // Records the mouse's side alone; refreshButton combines it with the touches and decides
      // whether there is an edge.
      physicalButtonsHeld_[static_cast<std::size_t>(event.code)] = true;
      refreshButton(event.code);
      break;
    case EventType::ButtonUp:
      physicalButtonsHeld_[static_cast<std::size_t>(event.code)] = false;
      refreshButton(event.code);
      break;
    case EventType::MouseMoved:
      mouseDelta_ += event.vector;
      break;
    case EventType::MouseMovedTo:
      mousePosition_ = event.vector;
      break;
    case EventType::TouchBegan:
      // Touches that ended this frame keep their slots until the next startTouchFrame, so they
      // still count towards kMaxTouches.
      if (findLiveTouch(event.code) >= 0 || touchCount_ == kMaxTouches) break;
      touches_[static_cast<std::size_t>(touchCount_)] =
          Touch{event.code, TouchPhase::Began, event.vector, Vec2{0.0f}};
      touchTracks_[static_cast<std::size_t>(touchCount_)] =
          TouchTrack{event.vector, true, TouchEnd::None, TouchEnd::None};
      ++touchCount_;
      ++touchesDown_;
      refreshButton(0);
      break;
    case EventType::TouchMoved: {
      const int i = findLiveTouch(event.code);
      // The delta is left to finishTouchFrame, which compares against the position at the start of
      // the frame, so several moves in one frame collapse into one.
      if (i >= 0) touches_[static_cast<std::size_t>(i)].position = event.vector;
      break;
    }
    case EventType::TouchEnded:
      endTouch(event.code, TouchEnd::Ended);
      break;
    case EventType::TouchCancelled:
      endTouch(event.code, TouchEnd::Cancelled);
      break;
  }
}

void Input::startTouchFrame() {
  // Drop the touches that reported their end last frame, keeping the rest oldest first.
  int kept = 0;
  // Compacts in place: kept never passes i, so a copy cannot overwrite an entry still to be read.
  // If the second of three touches has ended, the third moves from slot 2 to slot 1.
  for (int i = 0; i < touchCount_; ++i) {
    const auto from = static_cast<std::size_t>(i);
    if (touchTracks_[from].endNow != TouchEnd::None) continue;
    const auto to = static_cast<std::size_t>(kept++);
    touches_[to] = touches_[from];
    touchTracks_[to] = touchTracks_[from];
  }
  touchCount_ = kept;

  touchesDown_ = 0;
  for (int i = 0; i < touchCount_; ++i) {
    TouchTrack& track = touchTracks_[static_cast<std::size_t>(i)];
    track.previousPosition = touches_[static_cast<std::size_t>(i)].position;
    track.beganThisFrame = false;
    track.endNow = track.endNext;  // an end carried over from the frame the touch began in
    track.endNext = TouchEnd::None;
    // A touch whose delayed end is now due is not counted, so the refreshButton call below can
    // release button 0 in the same frame that reports the end. If a new touch then begins among
    // this frame's events, button 0 shows both an up and a down edge, unless the mouse is holding
    // it.
    if (track.endNow == TouchEnd::None) ++touchesDown_;
  }
  refreshButton(0);
}

void Input::finishTouchFrame() {
  const Touch* followed = nullptr;
  for (int i = 0; i < touchCount_; ++i) {
    Touch& t = touches_[static_cast<std::size_t>(i)];
    const TouchTrack& track = touchTracks_[static_cast<std::size_t>(i)];
    t.deltaPosition = track.beganThisFrame ? Vec2{0.0f} : t.position - track.previousPosition;
    // Ending takes precedence over moving, so a touch that moved and lifted in one frame reports
    // Ended but still carries its last delta.
    if (track.endNow == TouchEnd::Ended) {
      t.phase = TouchPhase::Ended;
    } else if (track.endNow == TouchEnd::Cancelled) {
      t.phase = TouchPhase::Cancelled;
    } else if (track.beganThisFrame) {
      t.phase = TouchPhase::Began;
    } else if (t.position != track.previousPosition) {
      t.phase = TouchPhase::Moved;
    } else {
      t.phase = TouchPhase::Stationary;
    }
    // Slots are ordered oldest first, so the first touch that is not ending is the one the pointer
    // follows.
    if (followed == nullptr && track.endNow == TouchEnd::None) followed = &t;
  }
  // In the frame the last touch lifts, the pointer stays where that finger left the screen.
  if (followed == nullptr && touchCount_ > 0) followed = &touches_[0];
  // Because this runs after the events, a touch's position replaces any mouseMovedTo from the same
  // frame, whereas its movement is added to the mouse's own.
  if (followed != nullptr) {
    mousePosition_ = followed->position;
    mouseDelta_ += followed->deltaPosition;
  }
}

// A touch with an end recorded, for this frame or the next, no longer matches. Later moves and
// repeated ends for that finger are therefore ignored, and its id may begin again in a new slot.
int Input::findLiveTouch(int fingerId) const {
  for (int i = 0; i < touchCount_; ++i) {
    const TouchTrack& track = touchTracks_[static_cast<std::size_t>(i)];
    if (touches_[static_cast<std::size_t>(i)].fingerId == fingerId &&
        track.endNow == TouchEnd::None && track.endNext == TouchEnd::None) {
      return i;
    }
  }
  return -1;
}

void Input::endTouch(int fingerId, TouchEnd end) {
  const int i = findLiveTouch(fingerId);
  if (i < 0) return;
  TouchTrack& track = touchTracks_[static_cast<std::size_t>(i)];
  // A tap that begins and ends before frame 5 reports Began in frame 5 with endNext set. In frame
  // 6 startTouchFrame moves that to endNow and the touch reports Ended; frame 7 drops the slot.
  if (track.beganThisFrame) {
    // Still reported as Began this frame (and still down), so the end waits one frame.
    track.endNext = end;
  } else {
    track.endNow = end;
    --touchesDown_;
    refreshButton(0);
  }
}

void Input::refreshButton(int button) {
  const auto b = static_cast<std::size_t>(button);
  // Edges come from comparing the combined state with the stored one, so a call with nothing
  // changed raises none. While the mouse holds button 0, a touch that begins and ends causes no
  // edge.
  const bool held = physicalButtonsHeld_[b] || (button == 0 && touchesDown_ > 0);
  if (held && !buttonsHeld_[b]) buttonsDown_[b] = true;
  if (!held && buttonsHeld_[b]) buttonsUp_[b] = true;
  buttonsHeld_[b] = held;
}

bool Input::getKey(Key key) const {
  checkKey(key);
  return keysHeld_[keyIndex(key)];
}

bool Input::getKeyDown(Key key) const {
  checkKey(key);
  return keysDown_[keyIndex(key)];
}

bool Input::getKeyUp(Key key) const {
  checkKey(key);
  return keysUp_[keyIndex(key)];
}

bool Input::getMouseButton(int button) const {
  checkButton(button);
  return buttonsHeld_[static_cast<std::size_t>(button)];
}

bool Input::getMouseButtonDown(int button) const {
  checkButton(button);
  return buttonsDown_[static_cast<std::size_t>(button)];
}

bool Input::getMouseButtonUp(int button) const {
  checkButton(button);
  return buttonsUp_[static_cast<std::size_t>(button)];
}

const Touch& Input::touch(int index) const {
  if (index < 0 || index >= touchCount_) {
    throw OutOfRangeError("Touch index " + std::to_string(index) + " is out of range: " +
                          std::to_string(touchCount_) + " touches this frame");
  }
  // The reference points into touches_, whose slots the next beginFrame shifts and rewrites, so it
  // must not be kept across frames.
  return touches_[static_cast<std::size_t>(index)];
}

float Input::rawAxis(const Axis& a) const {
  const auto anyHeld = [this](const std::array<Key, 2>& keys) {
    return std::any_of(keys.begin(), keys.end(), [this](Key k) { return keysHeld_[keyIndex(k)]; });
  };
  // D with RightArrow still gives 1, and D with A gives 1 - 1 = 0.
  return (anyHeld(a.positive) ? 1.0f : 0.0f) - (anyHeld(a.negative) ? 1.0f : 0.0f);
}

const Input::Axis& Input::axis(std::string_view name) const {
  for (std::size_t i = 0; i < kAxisNames.size(); ++i) {
    if (kAxisNames[i] == name) return axes_[i];
  }
  throw ArgumentError("Input axis " + std::string(name) + " is not set up");
}

Input::Axis& Input::axis(std::string_view name) {
  // Casting away const is valid because this overload is reached through a non-const Input.
  return const_cast<Axis&>(std::as_const(*this).axis(name));
}

float Input::getAxis(std::string_view name) const {
  const Axis& a = axis(name);
  // An override is returned as stored; the dead zone applies to the smoothed value alone.
  if (a.overrideValue) return *a.overrideValue;
  return std::abs(a.value) < kAxisDeadZone ? 0.0f : a.value;
}

float Input::getAxisRaw(std::string_view name) const {
  const Axis& a = axis(name);
  if (a.overrideValue) return *a.overrideValue;
  return rawAxis(a);
}

void Input::setAxisOverride(std::string_view name, std::optional<float> value) {
  Axis& a = axis(name);
  // NaN compares false with both bounds, so the clamp below would not catch it. Infinities do
  // clamp, to -1 or 1.
  if (value && std::isnan(*value)) {
    throw ArgumentError("Input axis " + std::string(name) + " override is NaN");
  }
  a.overrideValue = value ? std::optional<float>(std::clamp(*value, -1.0f, 1.0f)) : std::nullopt;
  if (observer_) {
    InputEvent seen;
    seen.type = value ? InputEvent::Type::SetAxisOverride : InputEvent::Type::ClearAxisOverride;
    // The slot's offset in axes_ recovers the name from the static table, which outlives the call,
    // unlike possibly the caller's string.
    seen.axis = kAxisNames[static_cast<std::size_t>(&a - axes_.data())];
    seen.value = a.overrideValue.value_or(0.0f);
    observer_->observe(seen);
  }
}

void Input::setScreenSize(int width, int height) {
  // Both sizes are checked before either is stored, so a rejected call keeps the old pair.
  if (width < 1 || height < 1) {
    throw ArgumentError("Screen size " + std::to_string(width) + "x" + std::to_string(height) +
                        " must be at least 1x1 pixels");
  }
  screenWidth_ = width;
  screenHeight_ = height;
}

}  // namespace engine
