/*
 * Turns an animator's JSON document into a checked state machine of parameters, layers, states and
 * transitions. Loading reads the parameters first, then each layer's states, then that layer's
 * default state and transitions, because names become indices by searching what has already been
 * read. Clips from all layers gather in one table, and states refer to them by index. The loader
 * refuses bad data with its place in the document; the constructor then checks the finished
 * structure again, so a controller assembled in code is checked too. A registered asset loader
 * ties this path to the asset database.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/animation/JsonReading.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Errors.h"

namespace engine {

namespace {
// Clip references are asset paths ("animation/body/Walk.clip.json"), loaded through the same
// database, so a clip shared with a clip player or another controller is loaded once.
[[maybe_unused]] const bool kControllerLoader = registerAssetLoader<AnimatorController>(
    "animator controller", [](const AssetFile& file, AssetDatabase& database) {
      // The explicit string_view selects the overload that parses bytes. The resolver captures the
      // database by reference, which is enough because it is called only while this load runs.
      return loadAnimatorController(
          std::string_view(file.bytes), file.path,
          [&database](std::string_view clip) { return database.load<AnimationClip>(clip); });
    });
}  // namespace

// Takes over the four parts, then validates them in an order that lets later checks rely on
// earlier ones: parameters and clips first, then each layer's states and transitions. The first
// violation throws, so no half-valid controller comes into being.
AnimatorController::AnimatorController(std::string name, std::vector<AnimatorParameter> parameters,
                                       std::vector<AnimatorLayer> layers,
                                       std::vector<AnimationClipPtr> clips)
    : name_(std::move(name)),
      parameters_(std::move(parameters)),
      layers_(std::move(layers)),
      clips_(std::move(clips)) {
  // Uses name_, not the argument name, which has already been moved from.
  auto fail = [this](const std::string& what) {
    throw ArgumentError("animator controller '" + name_ + "': " + what);
  };
  const int parameterCount = static_cast<int>(parameters_.size());
  const int clipCount = static_cast<int>(clips_.size());
  // Parameter names must be unique because parameterIndex returns the first match; a second one of
  // the same name could not be reached by name.
  std::set<std::string, std::less<>> names;
  for (const AnimatorParameter& p : parameters_)
    if (p.name.empty() || !names.insert(p.name).second)
      fail("parameter names must be unique and not empty ('" + p.name + "')");
  for (const AnimationClipPtr& clip : clips_)
    if (!clip) fail("a clip is missing");
  if (layers_.empty()) fail("there must be at least one layer");
  // Set before the range check below, so whatever weight the first layer came with is replaced
  // instead of refused.
  layers_.front().weight = 1.0f;

  // Also false for an index out of range, so callers need no bounds check of their own.
  auto floatParameter = [&](int index) {
    return index >= 0 && index < parameterCount && parameters_[index].type == ParameterType::Float;
  };
  for (const AnimatorLayer& layer : layers_) {
    const std::string where = "layer '" + layer.name + "'";
    const int stateCount = static_cast<int>(layer.states.size());
    if (stateCount == 0) fail(where + " has no states");
    if (layer.defaultState < 0 || layer.defaultState >= stateCount)
      fail(where + ": the default state is out of range");
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(layer.weight >= 0.0f && layer.weight <= 1.0f)) fail(where + ": weight outside 0..1");
    std::set<std::string, std::less<>> stateNames;
    // The checks common to a state's own transitions and those from any state. The target is
    // checked first because a later message looks up the target's name by that index.
    auto checkTransition = [&](const StateTransition& t, const std::string& from) {
      const std::string at = where + ", transition from '" + from + "'";
      if (t.target < 0 || t.target >= stateCount) fail(at + ": the target is out of range");
      if (!(t.duration >= 0.0f) || !std::isfinite(t.duration))
        fail(at + ": the duration must be a finite number of seconds >= 0");
      if (t.conditions.empty() && t.exitTime < 0.0f)
        fail(at + " to '" + layer.states[t.target].name +
             "' needs a condition or an exit time, or it would fire in every frame");
      for (const TransitionCondition& c : t.conditions) {
        if (c.parameter < 0 || c.parameter >= parameterCount)
          fail(at + ": a condition's parameter is out of range");
        const bool isBool = parameters_[c.parameter].type == ParameterType::Bool;
        // The test must suit the type: IsTrue and IsFalse go with bools, Greater and Less with
        // floats. A float tested with IsTrue gives isBool false and wantsBool true, and is
        // refused.
        const bool wantsBool = c.mode == TransitionCondition::Mode::IsTrue ||
                               c.mode == TransitionCondition::Mode::IsFalse;
        if (isBool != wantsBool)
          fail(at + ": parameter '" + parameters_[c.parameter].name + "' is a " +
               (isBool ? "bool, tested with greater or less" : "float, tested with is"));
      }
    };
    for (const AnimatorState& s : layer.states) {
      if (s.name.empty() || !stateNames.insert(s.name).second)
        fail(where + ": state names must be unique and not empty ('" + s.name + "')");
      const std::string at = where + ", state '" + s.name + "'";
      // -1 is the one negative value allowed, meaning that the state has no single clip.
      if (s.clip >= clipCount || s.clip < -1) fail(at + ": the clip is out of range");
      if (!s.blend.empty()) {
        if (s.clip >= 0) fail(at + " plays both a clip and a blend");
        if (!floatParameter(s.blendParameter)) fail(at + ": a blend needs a float parameter");
        // Thresholds must rise strictly, so two neighbouring children never share one: -1, 1, 1
        // fails at i = 2, since 1 is not greater than 1.
        for (size_t i = 0; i < s.blend.size(); ++i) {
          if (s.blend[i].clip < 0 || s.blend[i].clip >= clipCount)
            fail(at + ": a blend clip is out of range");
          if (i > 0 && !(s.blend[i].threshold > s.blend[i - 1].threshold))
            fail(at + ": blend thresholds must increase");
        }
      }
      if (!std::isfinite(s.speed)) fail(at + ": the speed is not finite");
      // -1 means no speed parameter; other negative values fall through to floatParameter and are
      // refused.
      if (s.speedParameter != -1 && !floatParameter(s.speedParameter))
        fail(at + ": the speed parameter must be a float parameter");
      for (const StateTransition& t : s.transitions)
        checkTransition(t, s.name);
    }
    for (const StateTransition& t : layer.anyStateTransitions)
      checkTransition(t, "*");
  }
}

// A linear search that compares strings, returning the index that conditions, blends and speed
// parameters store.
int AnimatorController::parameterIndex(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

// A layer index out of range gives -1, just like an unknown name, so callers have one result to
// test. State names are unique only within a layer, which is why the layer is needed.
int AnimatorController::stateIndex(int layer, std::string_view name) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return -1;
  const std::vector<AnimatorState>& states = layers_[layer].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

using json_reading::Reader;

// Clips as the controller collects them: each distinct clip once, in order of first use.
class ClipTable {
 public:
  // Keeps a copy of the source name but only a reference to the resolver, so the resolver must
  // outlive the table.
  ClipTable(std::string_view source, const ClipResolver& resolve)
      : source_(source), resolve_(resolve) {}

  // Returns the index of the clip in the table, adding it if it is new. A string goes through the
  // resolver and an object is loaded on the spot; each failure is reported at the reference's
  // place in the document.
  int add(const Reader& reference) {
    AnimationClipPtr clip;
    if (reference.node().is_string()) {
      const std::string path = reference.node().get<std::string>();
      // The resolver is an empty function by default, and calling that would throw
      // std::bad_function_call without saying which clip was asked for.
      if (!resolve_) reference.fail("clip '" + path + "' is a reference, and nothing resolves it");
      try {
        clip = resolve_(path);
      } catch (const Error& e) {
        // The clip's own error is wrapped so that the message names both the place in the
        // controller that asked for the clip and what went wrong in loading it.
        reference.fail(std::string("clip '") + path + "': " + e.what());
      }
      if (!clip) reference.fail("clip '" + path + "' was not found");
    } else if (reference.node().is_object()) {
      clip = loadAnimationClip(reference.node(), source_ + ": " + reference.path());
    } else {
      reference.fail("a clip is a reference (string) or a clip written in place (object)");
    }
    // Clips are the same when their pointers are equal, not their names or contents. If Walk sits
    // at index 0 and the resolver returns the same pointer again, the second use gets 0 and the
    // table does not grow.
    for (size_t i = 0; i < clips.size(); ++i)
      if (clips[i] == clip) return static_cast<int>(i);
    clips.push_back(std::move(clip));
    return static_cast<int>(clips.size() - 1);
  }

  std::vector<AnimationClipPtr> clips;

 private:
  std::string source_;
  const ClipResolver& resolve_;
};

// Turns the parameter name under key into its index. It relies on fail not returning: there is no
// return value after the loop.
int requireParameter(const Reader& r, const std::vector<AnimatorParameter>& parameters,
                     const char* key) {
  const std::string name = r.requiredString(key);
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  r.member(key).fail("there is no parameter '" + name + "'");
}

// Finds a state among those already in the layer, so it may be called only once all of the layer's
// states have been read; otherwise a reference to a later state would be refused.
int requireState(const Reader& r, const AnimatorLayer& layer, const char* key) {
  const std::string name = r.requiredString(key);
  for (size_t i = 0; i < layer.states.size(); ++i)
    if (layer.states[i].name == name) return static_cast<int>(i);
  r.member(key).fail("layer '" + layer.name + "' has no state '" + name + "'");
}

TransitionCondition readCondition(const Reader& r,
                                  const std::vector<AnimatorParameter>& parameters) {
  r.requireObject();
  TransitionCondition c;
  c.parameter = requireParameter(r, parameters, "parameter");
  const bool isBool = parameters[c.parameter].type == ParameterType::Bool;
  // Counts the tests present. Having both greater and less gives 2 and is refused; a range is
  // written as two conditions, since all conditions of a transition must hold.
  const int tests = int(r.has("is")) + int(r.has("greater")) + int(r.has("less"));
  if (tests != 1) r.fail("a condition has exactly one of 'is', 'greater' and 'less'");
  if (r.has("is")) {
    if (!isBool) r.fail("'" + parameters[c.parameter].name + "' is a float: use greater or less");
    c.mode = r.requiredBool("is") ? TransitionCondition::Mode::IsTrue
                                  : TransitionCondition::Mode::IsFalse;
  } else {
    if (isBool) r.fail("'" + parameters[c.parameter].name + "' is a bool: use is");
    const bool greater = r.has("greater");
    // Here exactly one of the two keys is present, so the absence of greater implies less.
    c.mode = greater ? TransitionCondition::Mode::Greater : TransitionCondition::Mode::Less;
    c.threshold = r.requiredNumber(greater ? "greater" : "less");
  }
  return c;
}

}  // namespace

AnimatorControllerPtr loadAnimatorController(const nlohmann::json& document,
                                             std::string_view source,
                                             const ClipResolver& resolveClip) {
  Reader root(document, "animator controller '" + std::string(source) + "'");
  root.requireObject();
  const std::string name = root.optionalString("name", std::string(source));

  std::vector<AnimatorParameter> parameters;
  for (const Reader& p : root.optionalArray("parameters")) {
    p.requireObject();
    AnimatorParameter parameter;
    parameter.name = p.requiredString("name");
    const std::string type = p.requiredString("type");
    if (type == "bool") {
      parameter.type = ParameterType::Bool;
      // Bools share the float field with float parameters, as 1 or 0.
      parameter.defaultValue = p.optionalBool("default", false) ? 1.0f : 0.0f;
    } else if (type == "float") {
      parameter.type = ParameterType::Float;
      parameter.defaultValue = p.optionalNumber("default", 0.0f);
    } else {
      p.member("type").fail("'" + type + "' is not a parameter type (bool or float)");
    }
    for (const AnimatorParameter& q : parameters)
      if (q.name == parameter.name) p.fail("a second parameter named '" + q.name + "'");
    parameters.push_back(std::move(parameter));
  }

  // One table for all layers, so a clip used in two layers has a single index.
  ClipTable clips(source, resolveClip);
  std::vector<AnimatorLayer> layers;
  const std::vector<Reader> layerReaders = root.requiredArray("layers");
  if (layerReaders.empty()) root.member("layers").fail("there must be at least one layer");
  for (const Reader& l : layerReaders) {
    l.requireObject();
    AnimatorLayer layer;
    layer.name = l.optionalString("name", "Layer " + std::to_string(layers.size()));
    // The first layer's weight in the document is not read at all; it is 1 in any case.
    layer.weight = layers.empty() ? 1.0f : l.optionalNumber("weight", 1.0f);
    if (!(layer.weight >= 0.0f && layer.weight <= 1.0f))
      l.member("weight").fail("a layer's weight lies in 0..1");

    const std::vector<Reader> stateReaders = l.requiredArray("states");
    if (stateReaders.empty()) l.member("states").fail("a layer needs at least one state");
    for (const Reader& s : stateReaders) {
      s.requireObject();
      AnimatorState state;
      state.name = s.requiredString("name");
      // Duplicates are refused here because requireState takes the first match, so transitions
      // could never reach the second state.
      for (const AnimatorState& other : layer.states)
        if (other.name == state.name) s.fail("a second state named '" + state.name + "'");
      if (s.has("clip") && s.has("blend")) s.fail("a state plays a clip or a blend, not both");
      // With neither clip nor blend the state keeps clip at -1 and an empty blend, which is
      // allowed and plays nothing.
      if (s.has("clip")) state.clip = clips.add(s.member("clip"));
      if (s.has("blend")) {
        const Reader b = s.member("blend");
        b.requireObject();
        state.blendParameter = requireParameter(b, parameters, "parameter");
        if (parameters[state.blendParameter].type != ParameterType::Float)
          b.member("parameter").fail("a blend follows a float parameter");
        const std::vector<Reader> children = b.requiredArray("clips");
        if (children.empty()) b.member("clips").fail("a blend needs at least one clip");
        for (const Reader& c : children) {
          c.requireObject();
          BlendChild child;
          child.clip = clips.add(c.member("clip"));
          child.threshold = c.requiredNumber("threshold");
          // Compared with the child added last, which keeps the list in increasing order without
          // sorting it.
          if (!state.blend.empty() && !(child.threshold > state.blend.back().threshold))
            c.member("threshold").fail("thresholds must increase from one clip to the next");
          state.blend.push_back(child);
        }
      }
      state.speed = s.optionalNumber("speed", 1.0f);
      if (s.has("speedParameter")) {
        state.speedParameter = requireParameter(s, parameters, "speedParameter");
        if (parameters[state.speedParameter].type != ParameterType::Float)
          s.member("speedParameter").fail("a speed comes from a float parameter");
      }
      layer.states.push_back(std::move(state));
    }
    // Must follow the loop over the states, as the default may name any of them. Without the key,
    // the first state is the default.
    layer.defaultState = l.has("defaultState") ? requireState(l, layer, "defaultState") : 0;

    for (const Reader& t : l.optionalArray("transitions")) {
      t.requireObject();
      StateTransition transition;
      transition.target = requireState(t, layer, "to");
      transition.duration = t.optionalNumber("duration", 0.0f);
      if (transition.duration < 0.0f) t.member("duration").fail("a duration is >= 0 seconds");
      // -1 stands for no exit time inside the structure, but a document says so by leaving the key
      // out: an explicit negative value is refused just below.
      transition.exitTime = t.optionalNumber("exitTime", -1.0f);
      if (t.has("exitTime") && transition.exitTime < 0.0f)
        t.member("exitTime").fail("an exit time is >= 0");
      for (const Reader& c : t.optionalArray("conditions"))
        transition.conditions.push_back(readCondition(c, parameters));
      // The constructor makes this check too; here the message can point to the transition's place
      // in the document.
      if (transition.conditions.empty() && transition.exitTime < 0.0f)
        t.fail("a transition needs a condition or an exit time, or it would fire in every frame");
      const std::string from = t.requiredString("from");
      // Transitions are stored with their source, not in one list, and each list keeps the
      // document's order.
      if (from == "*")
        layer.anyStateTransitions.push_back(std::move(transition));
      else
        layer.states[requireState(t, layer, "from")].transitions.push_back(std::move(transition));
    }
    layers.push_back(std::move(layer));
  }
  // The constructor runs its checks here, including those the loader leaves to it, such as a
  // state's speed being finite.
  return std::make_shared<const AnimatorController>(name, std::move(parameters), std::move(layers),
                                                    std::move(clips.clips));
}

// Parses the text and hands the result to the overload above; the parsed document is a temporary
// that lives until that call has returned.
AnimatorControllerPtr loadAnimatorController(std::string_view bytes, std::string_view source,
                                             const ClipResolver& resolveClip) {
  return loadAnimatorController(json_reading::parse(bytes, "animator controller", source), source,
                                resolveClip);
}

}  // namespace engine
