/*
 * Runs a layered state machine and turns its state into weighted clip samples that are written to
 * the bones. ensureBound builds the parameter values, the layers and the clip slots from the
 * controller, and most entry points call it first so that a swapped controller is picked up before
 * its indices are used. Setters and play only change parameters and layer state; evaluate later
 * reads both, picks transitions, moves the times on, queues events and mixes the pose. Time is
 * counted in passes of a state and is not wrapped, so 2.25 means a quarter into the third pass.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflection/Registration.h"

namespace engine {

namespace {

[[maybe_unused]] const auto kRegistration = registerComponent<Animator>("Animator", [](auto& t) {
  t.doc(
      "Plays a state-machine controller on the transforms under its object, driven by named "
      "parameters.");
  // An asset path: "animation/body/Body.controller.json".
  t.field("controller", &Animator::controller);
  t.field("speed", &Animator::speed).range(0, 100);
});

// Where in a clip's seconds normalised time `t` falls.
float clipTime(const AnimationClip& clip, double t) {
  // A looping clip keeps only the fraction of t: at 2.25 a clip of 2 s is sampled at 0.5 s.
  // Subtracting the floor also handles backward play, as -0.25 gives 0.75. A clip that does not
  // loop holds its first or last moment outside 0..1.
  const double length = clip.length();
  if (clip.loop()) return static_cast<float>((t - std::floor(t)) * length);
  return static_cast<float>(std::clamp(t, 0.0, 1.0) * length);
}

// The two clips of a one-dimensional blend around `value` and the weight of the second.
struct BlendPair {
  int first = 0;
  int second = 0;
  float weight = 0.0f;  // of `second`
};

// Expects at least one child, with thresholds in ascending order. With thresholds 0, 2 and 6, a
// value of 3 gives the second and third child and a weight of (3 - 2) / (6 - 2) = 0.25. Values
// beyond either end get the end child alone, as both members of the pair with weight 0.
BlendPair blendPair(const std::vector<BlendChild>& children, float value) {
  const int last = static_cast<int>(children.size()) - 1;
  // Written as a negation so that NaN, which fails every comparison, also ends up on the first
  // child.
  if (!(value > children.front().threshold)) return {0, 0, 0.0f};
  if (value >= children.back().threshold) return {last, last, 0.0f};
  int i = 0;
  // Leaves the loop with a <= value < b, so the division below cannot be by zero, even when
  // neighbouring thresholds are equal.
  while (i + 1 < last && value >= children[i + 1].threshold)
    ++i;
  const float a = children[i].threshold;
  const float b = children[i + 1].threshold;
  return {i, i + 1, (value - a) / (b - a)};
}

}  // namespace

void Animator::onCreate() {
  created_ = true;
  ensureBound();
}

// --- Binding ---------------------------------------------------------------------------------

bool Animator::ensureBound() {
  // The cheap path taken on nearly every call; it still reports false while there is no
  // controller.
  if (controller == bound_) return controller != nullptr;
  // From here on everything derived from the old controller is dropped, including parameter values
  // and the record of reported errors, since indices into one controller mean nothing in another.
  // Clearing the controller takes the same path and leaves the animator empty.
  bound_ = controller;
  parameters_.clear();
  layers_.clear();
  pose_.clear();
  clipSlots_.clear();
  missingPaths_.clear();
  reported_.clear();
  if (!bound_) return false;
  for (const AnimatorParameter& p : bound_->parameters())
    parameters_.push_back(p.defaultValue);
  for (const AnimatorLayer& l : bound_->layers()) {
    Layer layer;
    layer.state = l.defaultState;
    layer.weight = l.weight;
    layers_.push_back(layer);
  }
  rebind();
  return true;
}

// Layers and parameters are left alone, so playback goes on from where it was once the bones are
// found again.
void Animator::rebind() {
  pose_.clear();
  clipSlots_.clear();
  missingPaths_.clear();
  if (!bound_) return;
  // One slot is pushed per clip, in the controller's order, because addState looks slots up by
  // clip index.
  for (const AnimationClipPtr& clip : bound_->clips())
    clipSlots_.push_back(pose_.bind(*clip, transform(), missingPaths_));
  if (!missingPaths_.empty()) {
    std::string list;
    for (const std::string& p : missingPaths_)
      list += (list.empty() ? "'" : ", '") + p + "'";
    log().info("Animator on '{}': controller '{}' animates {}, not found under the object",
               gameObject().path(), bound_->name(), list);
  }
}

// --- Errors ----------------------------------------------------------------------------------

void Animator::reportOnce(const std::string& key, const std::string& message) const {
  // The key decides what counts as the same error. Its prefix keeps a parameter and a state of
  // equal name apart, while the plain key "controller" is shared by play and the parameter calls,
  // so only the first of them is logged until another controller is bound.
  if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
  reported_.push_back(key);
  log().error("{}", message);
}

// Returns the index into parameters_, or -1 after reporting why there is none; callers then leave
// the value alone or return a default. Call ensureBound first, because the lookup goes through
// bound_ and not through controller.
int Animator::parameterFor(std::string_view name, ParameterType type, const char* operation) const {
  const char* kind = type == ParameterType::Bool ? "bool" : "float";
  if (!bound_) {
    reportOnce("controller", "ArgumentError: Animator on '" + gameObject().path() +
                                 "' has no controller; " + operation + " of '" + std::string(name) +
                                 "' does nothing");
    return -1;
  }
  const int index = bound_->parameterIndex(name);
  if (index < 0) {
    reportOnce(std::string("parameter ") + std::string(name),
               "ArgumentError: Animator on '" + gameObject().path() + "': controller '" +
                   bound_->name() + "' has no parameter '" + std::string(name) + "'");
    return -1;
  }
  if (bound_->parameters()[index].type != type) {
    reportOnce(std::string("type ") + std::string(name),
               "ArgumentError: Animator on '" + gameObject().path() + "': parameter '" +
                   std::string(name) + "' is not a " + kind + " (" + operation + ")");
    return -1;
  }
  return index;
}

// --- Parameters ------------------------------------------------------------------------------

void Animator::setBool(std::string_view name, bool value) {
  // Binding first matters after a controller swap: a value set before it would be overwritten by
  // the new defaults.
  ensureBound();
  const int i = parameterFor(name, ParameterType::Bool, "setBool");
  if (i >= 0) parameters_[i] = value ? 1.0f : 0.0f;
}

void Animator::setFloat(std::string_view name, float value) {
  ensureBound();
  const int i = parameterFor(name, ParameterType::Float, "setFloat");
  if (i < 0) return;
  if (!std::isfinite(value)) {
    // A NaN would spread through every blend into the bones.
    log().error("ArgumentError: Animator on '{}': parameter '{}' cannot be {}; it keeps {}",
                gameObject().path(), name, value, parameters_[i]);
    return;
  }
  parameters_[i] = value;
}

bool Animator::getBool(std::string_view name) const {
  // Even a read may have to rebind, or it would look the name up in the previous controller.
  if (controller != bound_) const_cast<Animator*>(this)->ensureBound();
  const int i = parameterFor(name, ParameterType::Bool, "getBool");
  return i >= 0 && parameters_[i] != 0.0f;
}

float Animator::getFloat(std::string_view name) const {
  if (controller != bound_) const_cast<Animator*>(this)->ensureBound();
  const int i = parameterFor(name, ParameterType::Float, "getFloat");
  return i >= 0 ? parameters_[i] : 0.0f;
}

bool Animator::hasParameter(std::string_view name) const {
  return controller && controller->parameterIndex(name) >= 0;
}

// --- States ----------------------------------------------------------------------------------

void Animator::play(std::string_view state, int layer, float normalizedTime) {
  if (!ensureBound()) {
    reportOnce("controller", "ArgumentError: Animator on '" + gameObject().path() +
                                 "' has no controller; play of '" + std::string(state) +
                                 "' does nothing");
    return;
  }
  const int layers = static_cast<int>(layers_.size());
  int stateIndex = -1;
  if (layer == -1) {
    // The search stops at the first layer that has the name and stores its index in layer, which
    // the code after the checks relies on.
    for (int l = 0; l < layers && stateIndex < 0; ++l)
      if ((stateIndex = bound_->stateIndex(l, state)) >= 0) layer = l;
    if (stateIndex < 0) {
      reportOnce(std::string("state ") + std::string(state),
                 "ArgumentError: Animator on '" + gameObject().path() + "': no layer of '" +
                     bound_->name() + "' has a state '" + std::string(state) + "'");
      return;
    }
  } else if (layer < 0 || layer >= layers) {
    reportOnce("layer " + std::to_string(layer),
               "OutOfRangeError: Animator on '" + gameObject().path() + "': layer " +
                   std::to_string(layer) + " does not exist ('" + bound_->name() + "' has " +
                   std::to_string(layers) + ")");
    return;
  } else if ((stateIndex = bound_->stateIndex(layer, state)) < 0) {
    reportOnce("state " + std::to_string(layer) + " " + std::string(state),
               "ArgumentError: Animator on '" + gameObject().path() + "': layer '" +
                   bound_->layers()[layer].name + "' has no state '" + std::string(state) + "'");
    return;
  }
  Layer& l = layers_[layer];
  // kKeepTime is minus infinity, so it has to be recognised before the finiteness test, which then
  // turns away NaN and plus infinity.
  const bool keep = normalizedTime == kKeepTime;
  if (!keep && !std::isfinite(normalizedTime)) {
    log().error("ArgumentError: Animator on '{}': play of '{}' at normalised time {}",
                gameObject().path(), state, normalizedTime);
    return;
  }
  // Returning here also leaves a running transition into this state untouched, so calling play
  // with the same name every frame does not restart it.
  if (keep && l.state == stateIndex) return;
  l.state = stateIndex;
  l.time = keep ? 0.0 : normalizedTime;
  // Drops the outgoing state at once, making this a hard cut without a blend.
  l.from = -1;
}

bool Animator::isPlaying(std::string_view state, int layer) const {
  if (!controller) return false;
  if (controller != bound_) const_cast<Animator*>(this)->ensureBound();
  const int layers = static_cast<int>(layers_.size());
  for (int l = 0; l < layers; ++l) {
    // A layer number out of range matches nothing, so the answer is false and no error is logged.
    if (layer != -1 && l != layer) continue;
    if (bound_->layers()[l].states[layers_[l].state].name == state) return true;
  }
  return false;
}

std::string_view Animator::currentState(int layer) const {
  if (controller != bound_) const_cast<Animator*>(this)->ensureBound();
  if (!bound_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  return bound_->layers()[layer].states[layers_[layer].state].name;
}

double Animator::normalizedTime(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.0;
  return layers_[layer].time;
}

bool Animator::isInTransition(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
  return layers_[layer].from >= 0;
}

// --- Layers ----------------------------------------------------------------------------------

int Animator::layerCount() const {
  return controller ? static_cast<int>(controller->layers().size()) : 0;
}

int Animator::layerIndex(std::string_view name) const {
  if (!controller) return -1;
  const auto layers = controller->layers();
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name) return static_cast<int>(i);
  return -1;
}

float Animator::layerWeight(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.0f;
  return layers_[layer].weight;
}

void Animator::setLayerWeight(int layer, float weight) {
  ensureBound();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
    reportOnce("layer " + std::to_string(layer), "OutOfRangeError: Animator on '" +
                                                     gameObject().path() + "': layer " +
                                                     std::to_string(layer) + " does not exist");
    return;
  }
  if (layer == 0) return;  // the first layer is the pose everything else mixes over
  // The negated range test rejects NaN as well, which a pair of "less than" and "greater than"
  // tests would let through.
  if (!(weight >= 0.0f && weight <= 1.0f)) {
    log().error("ArgumentError: Animator on '{}': a layer weight lies in 0..1, not {}",
                gameObject().path(), weight);
    return;
  }
  layers_[layer].weight = weight;
}

// --- Evaluation ------------------------------------------------------------------------------

bool Animator::conditionsHold(const StateTransition& t) const {
  // All conditions must hold, and an empty list counts as holding, which leaves such a transition
  // to its exit time alone.
  for (const TransitionCondition& c : t.conditions) {
    const float v = parameters_[c.parameter];
    bool holds = false;
    switch (c.mode) {
      case TransitionCondition::Mode::IsTrue:
        holds = v != 0.0f;
        break;
      case TransitionCondition::Mode::IsFalse:
        holds = v == 0.0f;
        break;
      case TransitionCondition::Mode::Greater:
        holds = v > c.threshold;
        break;
      case TransitionCondition::Mode::Less:
        holds = v < c.threshold;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

void Animator::startTransition(Layer& layer, const StateTransition& t) {
  // Only a positive duration starts a blend, so evaluate can divide by layer.duration whenever
  // from is set. The outgoing state keeps its time and runs on from there, while the target starts
  // at 0.
  if (t.duration > 0.0f) {
    layer.from = layer.state;
    layer.fromTime = layer.time;
    layer.progress = 0.0f;
    layer.duration = t.duration;
  } else {
    layer.from = -1;
  }
  layer.state = t.target;
  layer.time = 0.0;
}

void Animator::checkTransitions(int layerIndex) {
  Layer& layer = layers_[layerIndex];
  if (layer.from >= 0) return;  // a transition runs to its end before the next may start
  const AnimatorLayer& data = bound_->layers()[layerIndex];
  // A negative exit time means there is none. Since time keeps growing over loops, an exit time of
  // 0.9 holds from 0.9 on, also at 1.5 in the second pass, and not just near the end of each pass.
  auto ready = [&](const StateTransition& t) {
    return (t.exitTime < 0.0f || layer.time >= t.exitTime) && conditionsHold(t);
  };
  // Skipping transitions to the current state keeps one whose condition stays true from restarting
  // its target again and again. Returning after the first match limits a layer to one transition
  // per frame.
  for (const StateTransition& t : data.anyStateTransitions)
    if (t.target != layer.state && ready(t)) return startTransition(layer, t);
  for (const StateTransition& t : data.states[layer.state].transitions)
    if (ready(t)) return startTransition(layer, t);
}

// Seconds that one pass takes at speed 1. A blend interpolates the lengths of its two clips: 1.0 s
// and 0.6 s at weight 0.25 give 0.9 s. Both clips are then sampled at the same normalised time, so
// their cycles stay in step while the blend value moves.
float Animator::stateDuration(const AnimatorState& s) const {
  const auto clips = bound_->clips();
  float length = 0.0f;
  if (s.clip >= 0) {
    length = clips[s.clip]->length();
  } else if (!s.blend.empty()) {
    const BlendPair p = blendPair(s.blend, parameters_[s.blendParameter]);
    const float a = clips[s.blend[p.first].clip]->length();
    const float b = clips[s.blend[p.second].clip]->length();
    length = a + (b - a) * p.weight;
  }
  // A state without length counts its normalised time in seconds, so exit times still work.
  return length > 0.0f ? length : 1.0f;
}

float Animator::stateSpeed(const AnimatorState& s) const {
  // A negative speedParameter means the speed is fixed. Otherwise the parameter multiplies it, so
  // 0 freezes the state and a negative value plays it backwards.
  return s.speedParameter >= 0 ? s.speed * parameters_[s.speedParameter] : s.speed;
}

void Animator::addState(int layerIndex, int state, double time, float weight) {
  const AnimatorState& s = bound_->layers()[layerIndex].states[state];
  const auto clips = bound_->clips();
  if (s.clip >= 0) {
    const AnimationClip& clip = *clips[s.clip];
    pose_.add(clipSlots_[s.clip], clip, clipTime(clip, time), weight);
    return;
  }
  // A state with neither clip nor blend adds nothing to the pose, yet its time still advances and
  // its transitions still work.
  if (s.blend.empty()) return;
  const BlendPair p = blendPair(s.blend, parameters_[s.blendParameter]);
  const int a = s.blend[p.first].clip;
  const int b = s.blend[p.second].clip;
  // The two shares add up to weight. At either end of the blend the pair is one child with
  // p.weight 0, so this single call carries the full weight.
  pose_.add(clipSlots_[a], *clips[a], clipTime(*clips[a], time), weight * (1.0f - p.weight));
  if (b != a) pose_.add(clipSlots_[b], *clips[b], clipTime(*clips[b], time), weight * p.weight);
}

int Animator::heaviestBlendChild(const AnimatorState& s) const {
  const BlendPair p = blendPair(s.blend, parameters_[s.blendParameter]);
  // An even split goes to the first child. Expects a blend that is not empty, which queueEvents
  // checks beforehand.
  return s.blend[p.weight > 0.5f ? p.second : p.first].clip;
}

void Animator::queueEvents(int layerIndex, int state, double from, double to,
                           AnimationEventQueue& events) {
  const AnimatorState& s = bound_->layers()[layerIndex].states[state];
  // In a blend only the clip with the larger share fires, so a walk blended with a run does
  // not step twice.
  const int clipIndex = s.clip >= 0 ? s.clip : (s.blend.empty() ? -1 : heaviestBlendChild(s));
  if (clipIndex < 0) return;
  const AnimationClipPtr& clip = bound_->clips()[clipIndex];
  // Passes on the result of push, which is false once the queue is full.
  forEachPassedEvent(*clip, from, to, clip->loop(),
                     [&](const ClipEvent& e) { return events.push(clip, e); });
}

// Events are only queued here and dispatched after this returns, so a parameter changed by an
// event operation is first seen by the transitions of the next frame.
void Animator::evaluate(float deltaTime, AnimationEventQueue& events) {
  if (!ensureBound()) return;
  const float dt = deltaTime * speed;
  const auto layerData = bound_->layers();
  pose_.beginPose();
  for (int i = 0; i < static_cast<int>(layers_.size()); ++i) {
    // 1. transitions, from the parameters as the frame's updates left them
    checkTransitions(i);
    Layer& layer = layers_[i];
    const std::vector<AnimatorState>& states = layerData[i].states;

    // 2. time: the playing state, and the state blending out, run on
    const AnimatorState& current = states[layer.state];
    const double before = layer.time;
    // Seconds become passes: a step of 0.02 s at speed 1 in a state of 0.5 s adds 0.04. The old
    // time is kept so that queueEvents can cover exactly the span between the two.
    layer.time += dt * stateSpeed(current) / stateDuration(current);
    queueEvents(i, layer.state, before, layer.time, events);
    float blendIn = 1.0f;
    // Remembered separately because from is reset below in the frame the transition ends, while
    // the pose still needs the outgoing state once more.
    int blendingOut = layer.from;
    if (layer.from >= 0) {
      const AnimatorState& from = states[layer.from];
      const double fromBefore = layer.fromTime;
      layer.fromTime += dt * stateSpeed(from) / stateDuration(from);
      queueEvents(i, layer.from, fromBefore, layer.fromTime, events);
      // Progress follows the animator's speed but not the state's. With a duration of 0.25 s, a
      // step of 0.05 s adds 0.2, already in the frame the transition starts. The absolute value
      // lets a transition finish even when time runs backwards.
      layer.progress += std::abs(dt) / layer.duration;
      blendIn = std::min(layer.progress, 1.0f);
      if (layer.progress >= 1.0f) layer.from = -1;
    }

    // 3. this layer's pose, over the layers below (a state that has just blended out comes
    // in with weight 0, so what only it animated ends at rest)
    pose_.beginLayer();
    // Incoming and outgoing weights add up to 1, for example 0.2 and 0.8; the layer's own weight
    // is applied separately in endLayer.
    addState(i, layer.state, layer.time, blendIn);
    if (blendingOut >= 0) addState(i, blendingOut, layer.fromTime, 1.0f - blendIn);
    pose_.endLayer(layer.weight);
  }
  // Bones are written once, after all layers are mixed.
  pose_.write();
}

}  // namespace engine
