/*
 * Plays named clips on an object's transforms and cross-fades between them. The designer's clips
 * are taken up lazily into a list of play states, which nearly all public calls reach by name.
 * Those calls only set a state's time, weight and fade target; evaluate does the moving: it
 * advances weights and times, passes on events, adds each playing clip to the pose and writes the
 * result. Taking up clips can reallocate the state list, so a pointer to a state must not be kept
 * across it.
 */
#include "engine/animation/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflection/Registration.h"

namespace engine {

namespace {

// Wrap modes and speeds are per clip and set in code (setWrapMode, setSpeed); until then a
// clip wraps by its own loop flag.
[[maybe_unused]] const auto kRegistration =
    registerComponent<ClipPlayer>("ClipPlayer", [](auto& t) {
      t.doc("Plays named animation clips on the transforms under its object, with cross-fades.");
      t.field("clips", &ClipPlayer::clips);  // asset paths, played by the clips' names
      t.field("clip", &ClipPlayer::clip);
      t.field("playAutomatically", &ClipPlayer::playAutomatically);
      t.field("defaultFadeLength", &ClipPlayer::defaultFadeLength).range(0, 1e3).unit("s");
    });
}  // namespace

void ClipPlayer::onCreate() {
  created_ = true;
  ensureStates();
  // At creation rather than on the first frame, so that a first-frame hook of another
  // component that stops or changes the player comes after it whatever the order of the two.
  if (playAutomatically && clip) play(clip->name());
}

// --- Clip states -----------------------------------------------------------------------------

void ClipPlayer::addState(AnimationClipPtr c, std::string name) {
  // An empty list entry or a null clip is ignored.
  if (!c) return;
  if (name.empty()) name = c->name();
  ClipState* state = nullptr;
  for (ClipState& s : states_)
    if (s.name == name) state = &s;
  if (!state) {
    states_.emplace_back();
    state = &states_.back();
    state->name = std::move(name);
    // A mode set for the whole player wins over the clip's loop flag.
    state->wrap = wrapModeSet_ ? wrapMode_ : (c->loop() ? WrapMode::Loop : WrapMode::Once);
  } else {
    // Replacing a clip stops it and resets time and weight, but the name's speed and wrap mode
    // stay.
    halt(*state);
  }
  // The list grows over all binds, so comparing its size before and after tells whether this clip
  // added missing paths.
  const size_t before = missingPaths_.size();
  state->slot = pose_.bind(*c, transform(), missingPaths_);
  state->clip = std::move(c);
  if (missingPaths_.size() > before)
    log().info("ClipPlayer on '{}': clip '{}' animates paths not found under the object",
               gameObject().path(), state->clip->name());
}

void ClipPlayer::ensureStates() {
  // Cheap when nothing changed: a pointer comparison per designer clip.
  bool changed = clip.get() != takenUpDefault_ || clips.size() != takenUp_.size();
  // The test of changed also guards the index: the loop is entered only when both lists have the
  // same size.
  for (size_t i = 0; !changed && i < clips.size(); ++i)
    changed = clips[i].get() != takenUp_[i];
  if (!changed) return;
  // Clips are recognised by pointer, so one already added under another name is not added again.
  // Nothing is removed here: a clip taken off the designer list stays playable.
  for (const AnimationClipPtr& c : clips) {
    if (!c) continue;
    const bool known = std::any_of(states_.begin(), states_.end(),
                                   [&](const ClipState& s) { return s.clip == c; });
    if (!known) addState(c, {});
  }
  if (clip && std::none_of(states_.begin(), states_.end(),
                           [&](const ClipState& s) { return s.clip == clip; }))
    addState(clip, {});
  // Null entries are recorded too, so that positions keep matching the designer list in the next
  // comparison.
  takenUp_.clear();
  for (const AnimationClipPtr& c : clips)
    takenUp_.push_back(c.get());
  takenUpDefault_ = clip.get();
}

// The designer's clips go in first, so that an added clip of the same name replaces theirs; in the
// other order, taking them up later would replace the added one.
void ClipPlayer::addClip(AnimationClipPtr c, std::string name) {
  ensureStates();
  addState(std::move(c), std::move(name));
}

int ClipPlayer::clipCount() const {
  const_cast<ClipPlayer*>(this)->ensureStates();
  return static_cast<int>(states_.size());
}

// The key is the clip name alone, so an unknown name is logged for the first operation that used
// it and not again for others.
void ClipPlayer::reportOnce(const std::string& key, const std::string& message) const {
  if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
  reported_.push_back(key);
  log().error("{}", message);
}

// Takes up new clips first, so a clip just put on the designer list is found at once. Null means
// unknown and already reported.
ClipPlayer::ClipState* ClipPlayer::find(std::string_view name, const char* operation) {
  ensureStates();
  for (ClipState& s : states_)
    if (s.name == name) return &s;
  reportOnce(std::string(name), "ArgumentError: ClipPlayer on '" + gameObject().path() +
                                    "' has no clip '" + std::string(name) + "' (" + operation +
                                    ")");
  return nullptr;
}

const ClipPlayer::ClipState* ClipPlayer::find(std::string_view name, const char* operation) const {
  return const_cast<ClipPlayer*>(this)->find(name, operation);
}

void ClipPlayer::start(ClipState& s) {
  s.playing = true;
  // Backwards playback starts at the end; from 0, a clip that plays once would count as finished
  // in its first frame.
  s.time = s.speed < 0.0f ? s.clip->length() : 0.0;
}

// Speed and wrap mode are settings, not play state, and survive.
void ClipPlayer::halt(ClipState& s) {
  s.playing = false;
  s.time = 0.0;
  s.weight = 0.0f;
  s.targetWeight = 0.0f;
  s.fadeSpeed = 0.0f;
}

// --- Playing ---------------------------------------------------------------------------------

void ClipPlayer::play(std::string_view name) {
  // Looked up before anything is halted, so an unknown name leaves the playing clips alone.
  ClipState* target = find(name, "play");
  if (!target) return;
  for (ClipState& s : states_)
    if (&s != target) halt(s);
  if (!target->playing) start(*target);
  target->weight = 1.0f;
  target->targetWeight = 1.0f;
  // Cancels a running fade; with no fade speed, evaluate sets the weight straight to its target.
  target->fadeSpeed = 0.0f;
}

void ClipPlayer::crossFade(std::string_view name, float fadeLength) {
  if (fadeLength < 0.0f) fadeLength = defaultFadeLength;
  // The negated test catches NaN as well as 0, either of which would spoil the division below.
  if (!(fadeLength > 0.0f)) return play(name);
  ClipState* target = find(name, "crossFade");
  if (!target) return;
  // Weight per second for a full change from 0 to 1. With 0.25 s the rate is 4, so a 0.05 s frame
  // moves a weight by 0.2; a clip already at 0.5 is out after half the time.
  const float rate = 1.0f / fadeLength;
  for (ClipState& s : states_) {
    if (&s == target || !s.playing) continue;
    s.targetWeight = 0.0f;
    s.fadeSpeed = rate;
  }
  // Only a clip that was stopped begins at weight 0; one already playing keeps its weight and time
  // and fades on from there.
  if (!target->playing) {
    start(*target);
    target->weight = 0.0f;
  }
  target->targetWeight = 1.0f;
  target->fadeSpeed = rate;
}

void ClipPlayer::stop() {
  for (ClipState& s : states_)
    halt(s);
}

void ClipPlayer::stop(std::string_view name) {
  if (ClipState* s = find(name, "stop")) halt(*s);
}

bool ClipPlayer::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const ClipState& s) { return s.playing; });
}

bool ClipPlayer::isPlaying(std::string_view name) const {
  const ClipState* s = find(name, "isPlaying");
  return s && s->playing;
}

// --- Per-clip settings -----------------------------------------------------------------------

void ClipPlayer::setWrapMode(WrapMode mode) {
  ensureStates();
  wrapMode_ = mode;
  wrapModeSet_ = true;
  // Overrides modes set earlier for single clips.
  for (ClipState& s : states_)
    s.wrap = mode;
}

void ClipPlayer::setWrapMode(std::string_view name, WrapMode mode) {
  if (ClipState* s = find(name, "setWrapMode")) s->wrap = mode;
}

void ClipPlayer::setSpeed(std::string_view name, float speed) {
  ClipState* s = find(name, "setSpeed");
  if (!s) return;
  // A speed that is not finite would spoil the clip's time at the next evaluate.
  if (!std::isfinite(speed)) {
    log().error("ArgumentError: ClipPlayer on '{}': clip '{}' cannot play at speed {}; it keeps {}",
                gameObject().path(), name, speed, s->speed);
    return;
  }
  s->speed = speed;
}

float ClipPlayer::speed(std::string_view name) const {
  const ClipState* s = find(name, "speed");
  return s ? s->speed : 0.0f;
}

float ClipPlayer::time(std::string_view name) const {
  const ClipState* s = find(name, "time");
  return s ? static_cast<float>(s->time) : 0.0f;
}

void ClipPlayer::setTime(std::string_view name, float seconds) {
  ClipState* s = find(name, "setTime");
  if (!s) return;
  if (!std::isfinite(seconds)) {
    log().error("ArgumentError: ClipPlayer on '{}': clip '{}' cannot be set to time {}",
                gameObject().path(), name, seconds);
    return;
  }
  // Not limited to the clip's length, as evaluate wraps or clamps when sampling. Events between
  // the old and new time are skipped, since evaluate measures from the time it finds. On a stopped
  // clip the value is lost when start resets the time.
  s->time = seconds;
}

float ClipPlayer::weight(std::string_view name) const {
  const ClipState* s = find(name, "weight");
  return s ? s->weight : 0.0f;
}

// --- Evaluation ------------------------------------------------------------------------------

void ClipPlayer::evaluate(float deltaTime, AnimationEventQueue& events) {
  ensureStates();
  pose_.beginPose();
  pose_.beginLayer();
  for (ClipState& s : states_) {
    if (!s.playing) continue;
    // 1. weight towards its target
    s.weight = s.fadeSpeed > 0.0f ? moveTowards(s.weight, s.targetWeight, s.fadeSpeed * deltaTime)
                                  : s.targetWeight;
    // A clip that has faded out is added once more with weight 0, so that what only it
    // animated ends at rest, and then stops.
    const bool fadedOut = s.weight <= 0.0f && s.targetWeight <= 0.0f;
    // 2. time, and the events it passed
    const AnimationClip& c = *s.clip;
    const double length = c.length();
    // For a looping clip the time is not wrapped but keeps growing, hence the double.
    const double before = s.time;
    s.time += static_cast<double>(deltaTime) * s.speed;
    const bool loop = s.wrap == WrapMode::Loop;
    // Converts seconds to passes of the clip: at length 2, going from 1.9 s to 2.1 s is 0.95 to
    // 1.05, which shows that the loop point was crossed. A length of 0 must not be divided by.
    const double scale = length > 0.0 ? 1.0 / length : 1.0;
    forEachPassedEvent(c, before * scale, s.time * scale, loop,
                       [&](const ClipEvent& e) { return events.push(s.clip, e); });
    bool finished = false;
    double at = s.time;
    if (loop) {
      // Rounding down also suits backwards playback: at length 2, time 5 samples 1, and time -0.5
      // samples 1.5.
      at = length > 0.0 ? s.time - std::floor(s.time / length) * length : 0.0;
    } else {
      // Once: the frame that reaches the end shows the end pose, then the clip stops.
      finished = (s.speed > 0.0f && s.time >= length) || (s.speed < 0.0f && s.time <= 0.0);
      at = std::clamp(s.time, 0.0, length);
    }
    // 3. its share of the pose
    pose_.add(s.slot, c, static_cast<float>(at), s.weight);
    // Comes after the clip is added to the pose, because halt clears the time and weight that this
    // frame still needs.
    if (finished || fadedOut) halt(s);
  }
  pose_.endLayer(1.0f);
  pose_.write();
}

}  // namespace engine
