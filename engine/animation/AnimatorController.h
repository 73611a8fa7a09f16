#pragma once
// An animator's state machine: named bool and float parameters, and layers of named states
// that play a clip or a one-dimensional blend of clips, joined by transitions with conditions
// on the parameters and a blend time. An immutable asset, shared by every animator using it;
// the play state lives in the Animator component.
//
// Its data file is JSON (see loadAnimatorController and docs/ARCHITECTURE.md, "Animation"):
//   {"parameters": [{"name": "Run", "type": "bool"}, {"name": "Movement", "type": "float"}],
//    "layers": [{"name": "Base", "defaultState": "Idle",
//      "states": [{"name": "Idle", "clip": "animation/body/Idle.clip.json"},
//                 {"name": "Move", "speedParameter": "AnimationSpeed",
//                  "blend": {"parameter": "Movement", "clips": [
//                    {"clip": "animation/body/Back.clip.json", "threshold": -1},
//                    {"clip": "animation/body/Walk.clip.json", "threshold": 1}]}}],
//      "transitions": [{"from": "Idle", "to": "Move", "duration": 0.2,
//                       "conditions": [{"parameter": "Run", "is": true}]},
//                      {"from": "*", "to": "Idle", "exitTime": 1}]}]}

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation/AnimationClip.h"

namespace engine {

enum class ParameterType : uint8_t { Bool, Float };

struct AnimatorParameter {
  std::string name;
  ParameterType type = ParameterType::Float;
  float defaultValue = 0.0f;  // a bool is 0 or 1
};

struct TransitionCondition {
  enum class Mode : uint8_t { IsTrue, IsFalse, Greater, Less };
  int parameter = -1;  // index in parameters()
  Mode mode = Mode::IsTrue;
  float threshold = 0.0f;  // Greater and Less
};

struct StateTransition {
  int target = -1;        // state index in the layer
  float duration = 0.0f;  // s over which the target blends in
  // The normalised time (passes of the clip) the source state must have reached before the
  // transition may start; negative for none.
  float exitTime = -1.0f;
  std::vector<TransitionCondition> conditions;  // all must hold
};

struct BlendChild {
  int clip = -1;  // index in clips()
  float threshold = 0.0f;
};

struct AnimatorState {
  std::string name;
  // What it plays: one clip, or a blend of clips by a float parameter, or (neither) nothing,
  // so that a layer above the first can stand idle without touching the pose.
  int clip = -1;                  // index in clips()
  int blendParameter = -1;        // index in parameters(); with `blend` non-empty
  std::vector<BlendChild> blend;  // increasing thresholds
  float speed = 1.0f;
  int speedParameter = -1;  // a float parameter multiplying `speed`; -1 for none
  std::vector<StateTransition> transitions;
};

struct AnimatorLayer {
  std::string name;
  // How much of the pose below it the layer replaces, 0..1; the first layer is always 1.
  float weight = 1.0f;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  // Transitions from whichever state plays, checked before the playing state's own; never to
  // the state already playing.
  std::vector<StateTransition> anyStateTransitions;
};

class AnimatorController {
 public:
  // Checks every index (ArgumentError naming what is wrong).
  AnimatorController(std::string name, std::vector<AnimatorParameter> parameters,
                     std::vector<AnimatorLayer> layers, std::vector<AnimationClipPtr> clips);

  const std::string& name() const { return name_; }
  std::span<const AnimatorParameter> parameters() const { return parameters_; }
  std::span<const AnimatorLayer> layers() const { return layers_; }
  // Every clip that a state plays, each once.
  std::span<const AnimationClipPtr> clips() const { return clips_; }

  int parameterIndex(std::string_view name) const;  // -1 when there is none
  int stateIndex(int layer, std::string_view name) const;

 private:
  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorLayer> layers_;
  std::vector<AnimationClipPtr> clips_;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

// Finds the clip a state names by reference (an asset path); the asset database's load.
using ClipResolver = std::function<AnimationClipPtr(std::string_view reference)>;

// A state machine from its JSON form. A state's "clip" is a reference handed to `resolveClip`,
// or a clip written in place as an object. `source` names the asset in messages and is the
// controller's name when the document has none. Bad data is refused with ArgumentError naming
// the source, the place in the document and what is wrong.
AnimatorControllerPtr loadAnimatorController(const nlohmann::json& document,
                                             std::string_view source,
                                             const ClipResolver& resolveClip = {});
AnimatorControllerPtr loadAnimatorController(std::string_view bytes, std::string_view source,
                                             const ClipResolver& resolveClip = {});

}  // namespace engine
