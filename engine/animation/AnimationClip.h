#pragma once
// An animation clip: keyframed curves on the local position and rotation of transforms under
// an animated object, and timed events that call an operation by name on that object.
//
// A clip is an immutable asset shared by every animator and clip player that plays it. Its
// data file is JSON (see loadAnimationClip and docs/ARCHITECTURE.md, "Animation"):
//   {"name": "CameraWalk", "length": 0.8, "loop": true,
//    "curves": [{"path": "", "property": "position", "interpolation": "ease",
//                "keys": [[0, 0, 0, 0], [0.4, 0, -0.03, 0], [0.8, 0, 0, 0]]}],
//    "events": [{"time": 0.4, "function": "PlayFootstep"}]}

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Math.h"

namespace engine {

enum class ClipChannel : uint8_t { Position, Rotation };

// How a curve moves between two keys: straight, eased in and out (zero speed at every key, so
// keys at the turning points of a bob give a smooth swing), or held until the next key.
enum class Interpolation : uint8_t { Linear, Ease, Step };

struct ClipCurve {
  // Names from the animated object down ("Hips/Spine"); "" is the animated object itself.
  std::string path;
  ClipChannel channel = ClipChannel::Position;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> times;  // s, strictly increasing, at least one
  // Position: metres in x, y, z. Rotation: a unit quaternion (x, y, z, w), each key on the
  // same side of the sphere as the one before, so blending between keys takes the short way.
  std::vector<Vec4> values;
};

// An operation called by name on the components of the animated object when playback passes
// `time`, with an optional argument.
struct ClipEvent {
  enum class Argument : uint8_t { None, String, Float, Int };

  float time = 0.0f;  // s from the clip's start
  std::string function;
  Argument argument = Argument::None;
  std::string stringArgument;
  float floatArgument = 0.0f;
  int intArgument = 0;
};

class AnimationClip {
 public:
  // Checks the curves and events (ArgumentError naming what is wrong): keys in increasing
  // time, values of the channel's size, events within the length, one curve per path and
  // channel. Events are kept sorted by time.
  AnimationClip(std::string name, float length, bool loop, std::vector<ClipCurve> curves,
                std::vector<ClipEvent> events);

  const std::string& name() const { return name_; }
  // Seconds of one pass; at least the time of the last event.
  float length() const { return length_; }
  // Played by an animator state: whether time wraps at the end or holds the last pose.
  bool loop() const { return loop_; }
  std::span<const ClipCurve> curves() const { return curves_; }
  std::span<const ClipEvent> events() const { return events_; }

  // The value of curve `index` at `time` seconds; before the first key the first key's value,
  // after the last key the last key's. Rotations come back unit length.
  Vec4 sample(size_t index, float time) const;

 private:
  std::string name_;
  float length_;
  bool loop_;
  std::vector<ClipCurve> curves_;
  std::vector<ClipEvent> events_;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

// A clip from its JSON form. `source` names the asset in messages and is the clip's name when
// the document has none. Rotation keys are written as Euler angles in degrees (composed about
// z, then x, then y, as everywhere in the engine). Bad data is refused with ArgumentError
// naming the source, the place in the document and what is wrong.
AnimationClipPtr loadAnimationClip(const nlohmann::json& document, std::string_view source);
// The same from the bytes of a JSON file.
AnimationClipPtr loadAnimationClip(std::string_view bytes, std::string_view source);

// Calls `fire(event)` for every event of `clip` that playback passes when its normalised time
// (passes of the clip; 2.5 is the middle of the third pass) moves from `from` to `to`: once
// per pass, also when the step jumps over an event or over the end of a pass. The interval is
// [from, to) forwards and (to, from] backwards; a clip that does not loop has one pass, and
// an event at its very end fires when playback reaches the end. Stops early, returning
// false, when `fire` returns false.
template <class Fire>
bool forEachPassedEvent(const AnimationClip& clip, double from, double to, bool loop, Fire&& fire);

// ---------------------------------------------------------------------------------------------

template <class Fire>
bool forEachPassedEvent(const AnimationClip& clip, double from, double to, bool loop, Fire&& fire) {
  const std::span<const ClipEvent> events = clip.events();
  if (events.empty() || from == to) return true;
  // A clip without length has all its events at its start, and no passes to repeat.
  const double length = clip.length();
  if (length <= 0.0) loop = false;
  auto at = [length](const ClipEvent& e) { return length > 0.0 ? e.time / length : 0.0; };

  if (to > from) {
    if (!loop) {
      for (const ClipEvent& e : events) {
        // The very end belongs to the step that reaches it, not to the ones that hold there.
        const double x = at(e);
        const bool passed = x < 1.0 ? x >= from && x < to : from < 1.0 && to >= 1.0;
        if (passed && !fire(e)) return false;
      }
      return true;
    }
    for (double pass = std::floor(from); pass <= std::floor(to); pass += 1.0)
      for (const ClipEvent& e : events) {
        const double x = pass + at(e);
        if (x >= to) break;
        if (x >= from && !fire(e)) return false;
      }
    return true;
  }

  // Backwards: the same passes in reverse, the events of each from last to first.
  if (!loop) {
    for (size_t i = events.size(); i-- > 0;) {
      const double x = at(events[i]);
      const bool passed = x > 0.0 ? x <= from && x > to : from > 0.0 && to <= 0.0;
      if (passed && !fire(events[i])) return false;
    }
    return true;
  }
  for (double pass = std::floor(from); pass >= std::floor(to); pass -= 1.0)
    for (size_t i = events.size(); i-- > 0;) {
      const double x = pass + at(events[i]);
      if (x <= to) break;
      if (x <= from && !fire(events[i])) return false;
    }
  return true;
}

}  // namespace engine
