#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputSource.h"
#include "engine/input/Keys.h"

namespace engine {

// One input event of a script. Build it with the factory functions, which check their
// arguments and throw ArgumentError like the matching Input calls.
struct InputEvent {
  enum class Type : uint8_t {
    KeyDown,
    KeyUp,
    MouseButtonDown,
    MouseButtonUp,
    MouseMoved,    // vector is a delta, pixels
    MouseMovedTo,  // vector is a position, pixels
    TouchBegan,    // vector is a position, pixels
    TouchMoved,    // vector is a position, pixels
    TouchEnded,
    TouchCancelled,
    SetAxisOverride,
    ClearAxisOverride,
  };

  Type type = Type::KeyDown;
  Key key = Key::None;
  int id = 0;  // mouse button or finger id
  Vec2 vector{0.0f, 0.0f};
  float value = 0.0f;     // axis override
  std::string_view axis;  // always one of Input::kAxisNames, so it never dangles

  static InputEvent keyDown(Key key);
  static InputEvent keyUp(Key key);
  static InputEvent mouseButtonDown(int button);
  static InputEvent mouseButtonUp(int button);
  static InputEvent mouseMoved(Vec2 delta);
  static InputEvent mouseMovedTo(Vec2 position);
  static InputEvent touchBegan(int fingerId, Vec2 position);
  static InputEvent touchMoved(int fingerId, Vec2 position);
  static InputEvent touchEnded(int fingerId);
  static InputEvent touchCancelled(int fingerId);
  static InputEvent setAxisOverride(std::string_view axis, float value);
  static InputEvent clearAxisOverride(std::string_view axis);
};

// A timed list of input events for tests and headless runs. Events are scheduled either at a
// frame number or at a game time (seconds); the engine calls pump just before
// Input::beginFrame. Adding may allocate; pumping does not. Events may be added in any order:
// they are sorted once, at the next pump, and each pump goes on from where the last one ended.
class ScriptedInput final : public InputSource {
 public:
  // Both check the event again (and throw ArgumentError), so a hand-built event
  // cannot reach Input with a bad key, button or axis name; a non-finite time throws too.
  // An event scheduled before the last pump goes out with the next one.
  void addAtFrame(int frame, const InputEvent& event);
  void addAtTime(double gameTime, const InputEvent& event);

  // Key held from frame `fromFrame`; getKeyUp reports in `toFrame` (toFrame == fromFrame is a
  // press and release in one frame). toFrame < fromFrame throws ArgumentError.
  void holdKey(Key key, int fromFrame, int toFrame);
  void tapKey(Key key, int frame) { holdKey(key, frame, frame); }
  void holdMouseButton(int button, int fromFrame, int toFrame);
  void clickMouseButton(int button, int frame) { holdMouseButton(button, frame, frame); }
  // A finger down at `from` in fromFrame, moving in a straight line one step per frame, at
  // `to` and lifted in toFrame (toFrame > fromFrame, else ArgumentError).
  void swipe(int fingerId, Vec2 from, Vec2 to, int fromFrame, int toFrame);

  // Queues into `input` every event not pumped yet whose frame <= `frame` or whose time
  // <= `gameTime`. Frame-scheduled events go out in frame order and time-scheduled ones in time
  // order, each in the order added among equal frames or times; between the two kinds, the
  // event added first goes first. Axis overrides are set on `input` at once.
  void pump(Input& input, int frame, double gameTime);
  // As a source of the engine: the frame being run and its game time.
  void pump(Input& input, const Time& time) override;

  std::size_t pendingCount() const;
  void clear();

 private:
  struct Entry {
    double when;  // frame number or game time
    uint64_t order;
    InputEvent event;
  };

  void insert(std::vector<Entry>& entries, double when, const InputEvent& event);
  void sortPending();

  std::vector<Entry> byFrame_;
  std::vector<Entry> byTime_;
  std::size_t framePumped_ = 0;  // entries before these indices have been pumped
  std::size_t timePumped_ = 0;
  uint64_t nextOrder_ = 0;
  bool unsorted_ = false;  // events were added since the last pump
};

}  // namespace engine
