/*
 * Builds checked, immutable animation clips from JSON and evaluates their curves. The loader reads
 * the document into curves and events, turning Euler angles into quaternions, and passes them to
 * the constructor, which checks them again, normalises rotations and sorts events. Sampling then
 * does no checks of its own: it relies on the constructor having ensured that each curve has keys,
 * as many values as times, and strictly rising times.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/animation/JsonReading.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Errors.h"

namespace engine {

namespace {

// The clip's name is the document's "name" ("CameraWalk", what clip players play it by), else
// its asset path.
[[maybe_unused]] const bool kClipLoader =
    registerAssetLoader<AnimationClip>("animation clip", [](const AssetFile& file) {
      return loadAnimationClip(std::string_view(file.bytes), file.path);
    });

size_t valueSize(ClipChannel channel) {
  return channel == ClipChannel::Position ? 3 : 4;
}

const char* channelName(ClipChannel channel) {
  return channel == ClipChannel::Position ? "position" : "rotation";
}

// The fraction of the way from one key to the next that the curve has moved at fraction `t`
// of the time between them.
float shape(Interpolation interpolation, float t) {
  switch (interpolation) {
    case Interpolation::Linear:
      return t;
    case Interpolation::Ease:
      // The slope is zero at both ends. A quarter of the time gives 0.0625 * 2.5 = 0.156 of the
      // way, and half the time gives exactly half.
      return t * t * (3.0f - 2.0f * t);
    case Interpolation::Step:
      return 0.0f;
  }
  return t;
}

}  // namespace

AnimationClip::AnimationClip(std::string name, float length, bool loop,
                             std::vector<ClipCurve> curves, std::vector<ClipEvent> events)
    : name_(std::move(name)),
      length_(length),
      loop_(loop),
      curves_(std::move(curves)),
      events_(std::move(events)) {
  // Throwing from the constructor means no clip with bad data ever exists. The checks read the
  // members, since the parameters have already been moved from.
  auto fail = [this](const std::string& what) {
    throw ArgumentError("animation clip '" + name_ + "': " + what);
  };
  if (!(length_ >= 0.0f) || !std::isfinite(length_))
    fail("the length must be a finite number of seconds >= 0");
  // A path may have one position curve and one rotation curve; a second of the same kind is
  // refused, as the two would compete for one value.
  std::set<std::pair<std::string, ClipChannel>> seen;
  for (size_t c = 0; c < curves_.size(); ++c) {
    ClipCurve& curve = curves_[c];
    const std::string where =
        "curve " + std::to_string(c) + " ('" + curve.path + "' " + channelName(curve.channel) + ")";
    if (!seen.emplace(curve.path, curve.channel).second)
      fail(where + " animates the same path and property as an earlier curve");
    // sample() reads the first and last key without looking, so an empty curve must not get
    // through.
    if (curve.times.empty()) fail(where + " has no keys");
    if (curve.times.size() != curve.values.size())
      fail(where + " has " + std::to_string(curve.times.size()) + " key times but " +
           std::to_string(curve.values.size()) + " values");
    for (size_t k = 0; k < curve.times.size(); ++k) {
      const float t = curve.times[k];
      if (!std::isfinite(t) || t < 0.0f)
        fail(where + ", key " + std::to_string(k) + ": the time must be finite and >= 0");
      // Equal times are refused too, because sample() divides by the gap between neighbouring
      // keys.
      if (k > 0 && !(t > curve.times[k - 1]))
        fail(where + ", key " + std::to_string(k) + ": time " + std::to_string(t) +
             " s is not after the previous key's " + std::to_string(curve.times[k - 1]) + " s");
      Vec4& v = curve.values[k];
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.w))
        fail(where + ", key " + std::to_string(k) + ": the value is not finite");
      if (curve.channel == ClipChannel::Rotation) {
        // The length is tested before the division, which would otherwise turn a zero rotation
        // into NaN. Keys are handled in order, as the sign test below compares with a previous key
        // that is already normalised and flipped.
        const float len = glm::length(v);
        if (len < 1e-6f) fail(where + ", key " + std::to_string(k) + ": a zero rotation");
        v /= len;
        // Same side of the sphere as the previous key: q and -q are the same rotation, but
        // blending between keys on opposite sides would turn the long way round.
        if (k > 0 && glm::dot(v, curve.values[k - 1]) < 0.0f) v = -v;
      }
    }
  }
  for (const ClipEvent& e : events_) {
    // An event exactly at the length is allowed. Events are checked against the length, but key
    // times are not, so a curve may run past the end of the clip.
    if (!std::isfinite(e.time) || e.time < 0.0f || e.time > length_)
      fail("event '" + e.function + "' at " + std::to_string(e.time) +
           " s lies outside the clip (0 to " + std::to_string(length_) + " s)");
    if (e.function.empty()) fail("an event without a function name");
  }
  // forEachPassedEvent stops a looping pass at the first event beyond its interval, which needs
  // this order. The stable sort keeps events with equal times in the order they were given.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
}

// The index is not checked; it must be below the number of curves.
Vec4 AnimationClip::sample(size_t index, float time) const {
  const ClipCurve& curve = curves_[index];
  const std::vector<float>& times = curve.times;
  // Written so that a NaN time gives the first key rather than a search past the end.
  if (!(time > times.front())) return curve.values.front();
  if (time >= times.back()) return curve.values.back();
  // The first key after `time`; the segment runs from the key before it.
  const size_t next =
      static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
  // The two early returns leave a time strictly between the first and last key, so both indices
  // are valid. For keys at 0, 0.4 and 0.8 and time 0.5, next is 2, prev is 1 and the linear
  // fraction is 0.1 / 0.4 = 0.25.
  const size_t prev = next - 1;
  const float t = shape(curve.interpolation, (time - times[prev]) / (times[next] - times[prev]));
  const Vec4 a = curve.values[prev];
  const Vec4 b = curve.values[next];
  if (curve.channel == ClipChannel::Position) return a + (b - a) * t;
  // Normalised straight-line blend: the keys are close together, and it is cheaper than an
  // arc; the keys are already on the same side of the sphere.
  const Vec4 q = a + (b - a) * t;
  // Neighbouring keys have a dot product of at least 0, so the blend is never shorter than about
  // 0.71 and the division cannot meet zero.
  return q / glm::length(q);
}

AnimationClipPtr loadAnimationClip(const nlohmann::json& document, std::string_view source) {
  using json_reading::Reader;
  Reader root(document, "animation clip '" + std::string(source) + "'");
  root.requireObject();
  const std::string name = root.optionalString("name", std::string(source));
  const bool loop = root.optionalBool("loop", false);

  std::vector<ClipCurve> curves;
  float lastKey = 0.0f;
  for (const Reader& c : root.optionalArray("curves")) {
    c.requireObject();
    ClipCurve curve;
    curve.path = c.optionalString("path", "");
    const std::string property = c.requiredString("property");
    if (property == "position")
      curve.channel = ClipChannel::Position;
    else if (property == "rotation")
      curve.channel = ClipChannel::Rotation;
    else
      c.member("property").fail("'" + property + "' is not a property (position or rotation)");
    const std::string interpolation = c.optionalString("interpolation", "linear");
    if (interpolation == "linear")
      curve.interpolation = Interpolation::Linear;
    else if (interpolation == "ease")
      curve.interpolation = Interpolation::Ease;
    else if (interpolation == "step")
      curve.interpolation = Interpolation::Step;
    else
      c.member("interpolation")
          .fail("'" + interpolation + "' is not an interpolation (linear, ease or step)");
    const std::vector<Reader> keys = c.requiredArray("keys");
    // The constructor would refuse this as well, but failing here lets the message point to the
    // place in the document.
    if (keys.empty()) c.member("keys").fail("a curve needs at least one key");
    for (const Reader& k : keys) {
      // [time, x, y, z]: a position in metres or Euler angles in degrees.
      const std::vector<float> numbers = k.numbers(1 + valueSize(ClipChannel::Position));
      // Both kinds of curve give four numbers per key: a rotation is written as three angles and
      // only becomes four components below.
      curve.times.push_back(numbers[0]);
      const Vec3 v{numbers[1], numbers[2], numbers[3]};
      if (curve.channel == ClipChannel::Position) {
        // The fourth component is unused for positions; zero keeps it finite for the constructor's
        // check.
        curve.values.emplace_back(v, 0.0f);
      } else {
        const Quat q = quatFromEuler(v);
        curve.values.emplace_back(q.x, q.y, q.z, q.w);
      }
      if (curve.times.size() > 1 && !(numbers[0] > curve.times[curve.times.size() - 2]))
        k.fail("the key's time " + std::to_string(numbers[0]) +
               " s is not after the previous key's");
    }
    // Keys rise in time, so the last one is the curve's latest.
    lastKey = std::max(lastKey, curve.times.back());
    curves.push_back(std::move(curve));
  }

  std::vector<ClipEvent> events;
  for (const Reader& e : root.optionalArray("events")) {
    e.requireObject();
    ClipEvent event;
    event.time = e.requiredNumber("time");
    event.function = e.requiredString("function");
    // Each argument found overwrites the event's kind, so the count is what reveals a second one
    // and refuses the event.
    int arguments = 0;
    if (e.has("string")) {
      event.argument = ClipEvent::Argument::String;
      event.stringArgument = e.requiredString("string");
      ++arguments;
    }
    if (e.has("float")) {
      event.argument = ClipEvent::Argument::Float;
      event.floatArgument = e.requiredNumber("float");
      ++arguments;
    }
    if (e.has("int")) {
      event.argument = ClipEvent::Argument::Int;
      event.intArgument = e.requiredInt("int");
      ++arguments;
    }
    if (arguments > 1) e.fail("an event takes one argument: string, float or int");
    events.push_back(std::move(event));
  }

  // Without a length the clip ends at its latest key: curves ending at 0.5 and 0.8 give 0.8.
  // Events do not extend it, so a clip with only events needs a length for any event later than 0.
  const float length = root.optionalNumber("length", lastKey);
  return std::make_shared<const AnimationClip>(name, length, loop, std::move(curves),
                                               std::move(events));
}

AnimationClipPtr loadAnimationClip(std::string_view bytes, std::string_view source) {
  return loadAnimationClip(json_reading::parse(bytes, "animation clip", source), source);
}

}  // namespace engine
