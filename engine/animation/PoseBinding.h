#pragma once
// The transforms a set of clips animates under one object, and the blending of their curves
// into one pose per frame. Shared by the animator and the clip player.
//
// A channel is one property (local position or local rotation) of one transform. Binding a
// clip resolves each curve's path under the root once and records the channel it drives, and
// the channel's rest value: the transform's local value when it was bound. Blending starts
// from the rest pose, so a channel that only some of the playing clips animate blends towards
// its rest value by the weight the others leave. A channel that nothing playing animates is
// not written at all, and keeps whatever other code set; a clip that has just faded out is
// added once more with weight 0, so that its channels end exactly at their rest values rather
// than at the last step of the fade.
//
// Per frame: beginPose, then per layer beginLayer, add (clip, time, weight) for each playing
// clip, endLayer (layer weight), and finally write. Nothing here allocates after binding.

#include <span>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;

class PoseBinding {
 public:
  // Forgets every clip and channel.
  void clear();
  // Binds the clip's curves under `root` and returns the clip's slot for add(). Curves whose
  // path names no transform under the root are skipped; their paths are added to `missing`.
  int bind(const AnimationClip& clip, Transform& root, std::vector<std::string>& missing);
  int clipCount() const { return static_cast<int>(clipChannels_.size()); }
  int channelCount() const { return static_cast<int>(channels_.size()); }

  // --- One frame's pose ---
  void beginPose();
  void beginLayer();
  // Adds `clip` (bound at `slot`) sampled at `time` seconds with `weight` (>= 0; 0 writes its
  // channels without moving them from the pose below).
  void add(int slot, const AnimationClip& clip, float time, float weight);
  // Mixes this layer over the pose below by `layerWeight` times the layer's own coverage of
  // each channel (the sum of the weights added for it, at most 1; above 1 they are averaged).
  void endLayer(float layerWeight);
  // Sets the local values of every channel some layer touched this frame; transforms whose
  // object has been destroyed are skipped.
  void write();

 private:
  struct Channel {
    Transform* transform = nullptr;
    Handle object;  // liveness of the transform's object
    ClipChannel kind = ClipChannel::Position;
    Vec4 rest{0.0f};
    Vec4 result{0.0f};  // the pose so far this frame
    Vec4 sum{0.0f};     // this layer's weighted values
    float weight = 0.0f;
    bool present = false;  // some clip of this layer animates it, if only with weight 0
    bool touched = false;
  };

  int channelFor(Transform& transform, ClipChannel kind);

  std::vector<Channel> channels_;
  std::vector<std::vector<int>> clipChannels_;  // per slot: the channel of each curve, or -1
};

}  // namespace engine
