#pragma once
// A state-machine animator: plays an AnimatorController on the transforms under its object.
//
// Each layer plays one state at a time (two while a transition blends them); a state plays a
// clip or a one-dimensional blend of clips at a speed that may come from a float parameter.
// Every frame, at the animation step, each layer first takes the first transition whose
// conditions hold (transitions from any state before those of the playing state), then
// advances its states by the scaled frame time; the layers are mixed from the first up, and
// the pose is written to the bones; then the clip events that playback passed are called.
//
// Errors in use (an unknown parameter or state, a parameter of the other type, a layer out of
// range) write one error line per name and animator and change nothing: the game's per-frame
// code calls these every frame, and one bad name must not stop the rest of its update.
//
// A disabled animator, or one on an inactive object, neither advances nor writes: the bones
// stay where they are. Parameters and play requests still take effect.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/PoseBinding.h"
#include "engine/core/Component.h"

namespace engine {

class AnimationEventQueue;

class Animator : public Component {
 public:
  // --- Designer fields ---
  AnimatorControllerPtr controller;  // taken up again when it changes
  float speed = 1.0f;                // multiplies every state's speed

  // --- Parameters ---
  void setBool(std::string_view name, bool value);
  void setFloat(std::string_view name, float value);
  bool getBool(std::string_view name) const;    // false when unknown
  float getFloat(std::string_view name) const;  // 0 when unknown
  bool hasParameter(std::string_view name) const;

  // --- States ---
  // Plays `state` on `layer`, or with layer -1 on the first layer that holds a state of that
  // name, at once (a transition in progress on that layer ends). Without a normalised time
  // (passes of the clip) a state already playing, or being blended in, goes on as it is and
  // nothing changes; with one, the state starts there even if it was playing.
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
  void play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
  // Whether `state` plays on `layer` (any layer with -1), counting a state being blended in.
  bool isPlaying(std::string_view state, int layer = -1) const;
  // The state playing on `layer` (empty without a controller or for a layer out of range).
  std::string_view currentState(int layer = 0) const;
  double normalizedTime(int layer = 0) const;
  bool isInTransition(int layer = 0) const;

  // --- Layers ---
  int layerCount() const;
  int layerIndex(std::string_view name) const;  // -1 when there is none
  float layerWeight(int layer) const;
  void setLayerWeight(int layer, float weight);  // 0..1; the first layer stays at 1

  // Finds the bones again (after the hierarchy under the object changed); the pose they are
  // in now becomes their rest pose.
  void rebind();
  // Paths that the controller's clips animate but that name no transform under the object.
  const std::vector<std::string>& missingPaths() const { return missingPaths_; }

  // --- Called by the animation system ---
  void onCreate() override;
  // Advances by `deltaTime` scaled seconds, writes the pose, queues the events passed.
  void evaluate(float deltaTime, AnimationEventQueue& events);
  bool created() const { return created_; }

 private:
  struct Layer {
    int state = -1;
    double time = 0.0;  // normalised time of `state`
    int from = -1;      // the state blending out, or -1
    double fromTime = 0.0;
    float progress = 0.0f;  // of the transition, 0..1
    float duration = 0.0f;  // s
    float weight = 1.0f;
  };

  bool ensureBound();
  int parameterFor(std::string_view name, ParameterType type, const char* operation) const;
  void reportOnce(const std::string& key, const std::string& message) const;
  bool conditionsHold(const StateTransition& t) const;
  void startTransition(Layer& layer, const StateTransition& t);
  void checkTransitions(int layerIndex);
  float stateDuration(const AnimatorState& s) const;
  float stateSpeed(const AnimatorState& s) const;
  void addState(int layerIndex, int state, double time, float weight);
  void queueEvents(int layerIndex, int state, double from, double to, AnimationEventQueue& events);
  int heaviestBlendChild(const AnimatorState& s) const;

  // The controller this state was built for; compared with `controller` to notice a change.
  AnimatorControllerPtr bound_;
  bool created_ = false;
  std::vector<float> parameters_;  // a bool is 0 or 1
  std::vector<Layer> layers_;
  PoseBinding pose_;
  std::vector<int> clipSlots_;  // the controller's clip i is bound at pose_ slot clipSlots_[i]
  std::vector<std::string> missingPaths_;
  mutable std::vector<std::string> reported_;  // names already reported as errors
};

}  // namespace engine
