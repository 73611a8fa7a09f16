/*
 * Turns a prepared list of input events into calls on Input, frame by frame. The factories build
 * events, and insert checks each one again before storing it in one of two lists, keyed by frame
 * number or by game time. pump first sorts what was added since its last call, then sends the
 * events that are due, moving an index through each list instead of erasing entries. Both lists
 * draw their order numbers from one counter, which breaks ties inside a list and settles which
 * list goes first when both have an event due.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <string>
#include "engine/core/Time.h"

#include "engine/core/Errors.h"

namespace engine {
namespace {

using Type = InputEvent::Type;

// Key::None passes, because isValidKey accepts it; Count and values cast from outside the enum
// throw.
void checkKey(Key key) {
  if (!isValidKey(key)) {
    throw ArgumentError("Scripted key value " + std::to_string(static_cast<unsigned>(key)) +
                        " is not a key");
  }
}

void checkButton(int button) {
  if (button < 0 || button >= Input::kMouseButtonCount) {
    throw ArgumentError("Scripted mouse button " + std::to_string(button) +
                        " does not exist (0 primary, 1 secondary, 2 middle)");
  }
}

// The name as stored in Input::kAxisNames, which outlives any event.
std::string_view canonicalAxis(std::string_view name) {
  for (std::string_view known : Input::kAxisNames) {
    if (known == name) return known;
  }
  // An unknown name throws while the script is being written, not later in the middle of a pump.
  throw ArgumentError("Input axis " + std::string(name) + " is not set up");
}

// Checks an event however it was built, and points its axis name at static storage.
InputEvent checked(InputEvent event) {
  switch (event.type) {
    case Type::KeyDown:
    case Type::KeyUp:
      checkKey(event.key);
      break;
    case Type::MouseButtonDown:
    case Type::MouseButtonUp:
      checkButton(event.id);
      break;
    case Type::SetAxisOverride:
      // Tested before the name lookup, so an event with both a NaN value and an unknown axis
      // reports the NaN.
      if (std::isnan(event.value)) {
        throw ArgumentError("Scripted override of axis " + std::string(event.axis) + " is NaN");
      }
      event.axis = canonicalAxis(event.axis);
      break;
    case Type::ClearAxisOverride:
      event.axis = canonicalAxis(event.axis);
      break;
    // Nothing to check here: positions, deltas and finger ids are taken as they are, which is why
    // the factories for these types return make() directly.
    case Type::MouseMoved:
    case Type::MouseMovedTo:
    case Type::TouchBegan:
    case Type::TouchMoved:
    case Type::TouchEnded:
    case Type::TouchCancelled:
      break;
    // Catches a hand-built event whose type was cast from a number. send has no default branch, so
    // without this such an event would be dropped silently.
    default:
      throw ArgumentError("Scripted input event has an unknown type " +
                          std::to_string(static_cast<int>(event.type)));
  }
  return event;
}

// Leaves value at 0 and axis empty; the two axis factories fill those in and must do so before
// calling checked, which looks the axis up.
InputEvent make(Type type, Key key, int id, Vec2 vector) {
  InputEvent event;
  event.type = type;
  event.key = key;
  event.id = id;
  event.vector = vector;
  return event;
}

void send(Input& input, const InputEvent& e) {
  switch (e.type) {
    case Type::KeyDown:
      input.keyDown(e.key);
      break;
    case Type::KeyUp:
      input.keyUp(e.key);
      break;
    case Type::MouseButtonDown:
      input.mouseButtonDown(e.id);
      break;
    case Type::MouseButtonUp:
      input.mouseButtonUp(e.id);
      break;
    case Type::MouseMoved:
      input.mouseMoved(e.vector);
      break;
    case Type::MouseMovedTo:
      input.mouseMovedTo(e.vector);
      break;
    case Type::TouchBegan:
      input.touchBegan(e.id, e.vector);
      break;
    case Type::TouchMoved:
      input.touchMoved(e.id, e.vector);
      break;
    case Type::TouchEnded:
      input.touchEnded(e.id);
      break;
    case Type::TouchCancelled:
      input.touchCancelled(e.id);
      break;
    case Type::SetAxisOverride:
      input.setAxisOverride(e.axis, e.value);
      break;
    case Type::ClearAxisOverride:
      // nullopt is what clears the override; a value of 0 would instead hold the axis at 0.
      input.setAxisOverride(e.axis, std::nullopt);
      break;
  }
}

}  // namespace

InputEvent InputEvent::keyDown(Key key) {
  return checked(make(Type::KeyDown, key, 0, Vec2{0}));
}
InputEvent InputEvent::keyUp(Key key) {
  return checked(make(Type::KeyUp, key, 0, Vec2{0}));
}
InputEvent InputEvent::mouseButtonDown(int button) {
  return checked(make(Type::MouseButtonDown, Key::None, button, Vec2{0}));
}
InputEvent InputEvent::mouseButtonUp(int button) {
  return checked(make(Type::MouseButtonUp, Key::None, button, Vec2{0}));
}
InputEvent InputEvent::mouseMoved(Vec2 delta) {
  return make(Type::MouseMoved, Key::None, 0, delta);
}
InputEvent InputEvent::mouseMovedTo(Vec2 position) {
  return make(Type::MouseMovedTo, Key::None, 0, position);
}
InputEvent InputEvent::touchBegan(int fingerId, Vec2 position) {
  return make(Type::TouchBegan, Key::None, fingerId, position);
}
InputEvent InputEvent::touchMoved(int fingerId, Vec2 position) {
  return make(Type::TouchMoved, Key::None, fingerId, position);
}
InputEvent InputEvent::touchEnded(int fingerId) {
  return make(Type::TouchEnded, Key::None, fingerId, Vec2{0});
}
InputEvent InputEvent::touchCancelled(int fingerId) {
  return make(Type::TouchCancelled, Key::None, fingerId, Vec2{0});
}
InputEvent InputEvent::setAxisOverride(std::string_view axis, float value) {
  InputEvent event = make(Type::SetAxisOverride, Key::None, 0, Vec2{0});
  event.axis = axis;
  event.value = value;
  return checked(event);
}
InputEvent InputEvent::clearAxisOverride(std::string_view axis) {
  InputEvent event = make(Type::ClearAxisOverride, Key::None, 0, Vec2{0});
  event.axis = axis;
  return checked(event);
}

void ScriptedInput::insert(std::vector<Entry>& entries, double when, const InputEvent& event) {
  // A NaN time compares false with everything, which would break the ordering std::sort relies on,
  // and an event at +infinity would never come due and would count as pending forever.
  if (!std::isfinite(when)) {
    throw ArgumentError("Scripted input time must be finite, got " + std::to_string(when));
  }
  // Appended in any order and sorted once, at the next pump: a script written backwards costs
  // one sort, not an insertion in the middle for every event.
  entries.push_back({when, nextOrder_, checked(event)});
  // Reached only if the event passed checked and was stored, so a refused event uses up no order
  // number and leaves the lists as they were.
  ++nextOrder_;
  unsorted_ = true;
}

void ScriptedInput::sortPending() {
  // Only the part not pumped yet; the order added breaks ties, and a time already passed lands
  // first in line for this pump. std::sort, which allocates nothing.
  const auto byWhen = [](const Entry& a, const Entry& b) {
    // Order numbers are unique, so no two entries tie and std::sort need not be stable. Events
    // added for frames 5, 3, 5 get orders 0, 1, 2 and sort to 3 (1), 5 (0), 5 (2).
    return a.when < b.when || (a.when == b.when && a.order < b.order);
  };
  // Starting at the index keeps sent entries in front of it. With frames 2 and 4 already sent and
  // frame 1 added late, sorting the whole list would give 1, 2, 4: index 2 would then send frame 4
  // again and frame 1 never.
  std::sort(byFrame_.begin() + static_cast<std::ptrdiff_t>(framePumped_), byFrame_.end(), byWhen);
  std::sort(byTime_.begin() + static_cast<std::ptrdiff_t>(timePumped_), byTime_.end(), byWhen);
  unsorted_ = false;
}

void ScriptedInput::addAtFrame(int frame, const InputEvent& event) {
  insert(byFrame_, static_cast<double>(frame), event);
}

void ScriptedInput::addAtTime(double gameTime, const InputEvent& event) {
  insert(byTime_, gameTime, event);
}

void ScriptedInput::holdKey(Key key, int fromFrame, int toFrame) {
  if (toFrame < fromFrame) {
    throw ArgumentError("Scripted key is released at frame " + std::to_string(toFrame) +
                        ", before its press at frame " + std::to_string(fromFrame));
  }
  // The press is added first and so has the lower order number, which puts it before the release
  // when both fall in the same frame. A bad key throws in the factory before anything is added.
  addAtFrame(fromFrame, InputEvent::keyDown(key));
  addAtFrame(toFrame, InputEvent::keyUp(key));
}

void ScriptedInput::holdMouseButton(int button, int fromFrame, int toFrame) {
  if (toFrame < fromFrame) {
    throw ArgumentError("Scripted mouse button is released at frame " + std::to_string(toFrame) +
                        ", before its press at frame " + std::to_string(fromFrame));
  }
  addAtFrame(fromFrame, InputEvent::mouseButtonDown(button));
  addAtFrame(toFrame, InputEvent::mouseButtonUp(button));
}

void ScriptedInput::swipe(int fingerId, Vec2 from, Vec2 to, int fromFrame, int toFrame) {
  if (toFrame <= fromFrame) {
    throw ArgumentError("Scripted swipe must end after it starts, got frames " +
                        std::to_string(fromFrame) + " to " + std::to_string(toFrame));
  }
  addAtFrame(fromFrame, InputEvent::touchBegan(fingerId, from));
  // At least 1 thanks to the check above, so the division is sound. A swipe from x = 0 to 100 over
  // frames 10 to 14 has 4 steps: it begins at 0 in frame 10, then moves to 25, 50, 75 and 100 in
  // frames 11 to 14.
  const auto steps = static_cast<float>(toFrame - fromFrame);
  for (int frame = fromFrame + 1; frame <= toFrame; ++frame) {
    // Computed from the ends so the last step lands exactly on `to`.
    const Vec2 at = frame == toFrame
                        ? to
                        : from + (to - from) * (static_cast<float>(frame - fromFrame) / steps);
    addAtFrame(frame, InputEvent::touchMoved(fingerId, at));
  }
  // Shares toFrame with the last move but is added after it, so the finger reaches `to` before it
  // lifts.
  addAtFrame(toFrame, InputEvent::touchEnded(fingerId));
}

void ScriptedInput::pump(Input& input, int frame, double gameTime) {
  if (unsorted_) sortPending();
  const auto frameDue = [&] {
    return framePumped_ < byFrame_.size() &&
           byFrame_[framePumped_].when <= static_cast<double>(frame);
  };
  const auto timeDue = [&] {
    return timePumped_ < byTime_.size() && byTime_[timePumped_].when <= gameTime;
  };
  // Only the heads of the two lists are compared, so each list keeps its own order. If frame
  // entries with orders 3 then 0 and a time entry with order 1 are all due, they go out as 1, 3,
  // 0.
  for (;;) {
    const bool f = frameDue();
    const bool t = timeDue();
    if (!f && !t) break;
    // Advance before sending, so an event is never sent twice.
    if (f && (!t || byFrame_[framePumped_].order < byTime_[timePumped_].order)) {
      send(input, byFrame_[framePumped_++].event);
    } else {
      send(input, byTime_[timePumped_++].event);
    }
  }
}

std::size_t ScriptedInput::pendingCount() const {
  // Pumped entries stay in the lists until clear, so the sizes alone would count them too.
  return (byFrame_.size() - framePumped_) + (byTime_.size() - timePumped_);
}

// The indices must return to 0 together with the lists, or pendingCount would subtract past zero
// and wrap. nextOrder_ runs on, since only the relation between order numbers matters.
void ScriptedInput::clear() {
  byFrame_.clear();
  byTime_.clear();
  framePumped_ = 0;
  timePumped_ = 0;
  unsorted_ = false;
}

void ScriptedInput::pump(Input& input, const Time& time) {
  pump(input, static_cast<int>(time.frameCount()), time.time());
}

}  // namespace engine
