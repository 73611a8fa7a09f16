#include "engine/animation/PoseBinding.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

Quat toQuat(Vec4 v) {
  return Quat(v.w, v.x, v.y, v.z);
}

Vec4 toVec4(Quat q) {
  return Vec4(q.x, q.y, q.z, q.w);
}

Vec4 localValue(const Transform& t, ClipChannel kind) {
  if (kind == ClipChannel::Position) return Vec4(t.localPosition(), 0.0f);
  return toVec4(t.localRotation());
}

}  // namespace

void PoseBinding::clear() {
  channels_.clear();
  clipChannels_.clear();
}

int PoseBinding::channelFor(Transform& transform, ClipChannel kind) {
  for (size_t i = 0; i < channels_.size(); ++i)
    if (channels_[i].transform == &transform && channels_[i].kind == kind)
      return static_cast<int>(i);
  Channel c;
  c.transform = &transform;
  c.object = liveHandle(transform);
  c.kind = kind;
  c.rest = localValue(transform, kind);
  channels_.push_back(c);
  return static_cast<int>(channels_.size() - 1);
}

int PoseBinding::bind(const AnimationClip& clip, Transform& root,
                      std::vector<std::string>& missing) {
  std::vector<int> map;
  map.reserve(clip.curves().size());
  for (const ClipCurve& curve : clip.curves()) {
    Transform* target = curve.path.empty() ? &root : root.find(curve.path);
    if (!target) {
      if (std::find(missing.begin(), missing.end(), curve.path) == missing.end())
        missing.push_back(curve.path);
      map.push_back(-1);
      continue;
    }
    map.push_back(channelFor(*target, curve.channel));
  }
  clipChannels_.push_back(std::move(map));
  return static_cast<int>(clipChannels_.size() - 1);
}

void PoseBinding::beginPose() {
  for (Channel& c : channels_) {
    c.result = c.rest;
    c.touched = false;
  }
}

void PoseBinding::beginLayer() {
  for (Channel& c : channels_) {
    c.sum = Vec4(0.0f);
    c.weight = 0.0f;
    c.present = false;
  }
}

void PoseBinding::add(int slot, const AnimationClip& clip, float time, float weight) {
  const std::vector<int>& map = clipChannels_[static_cast<size_t>(slot)];
  for (size_t k = 0; k < map.size(); ++k) {
    if (map[k] < 0) continue;
    Channel& c = channels_[static_cast<size_t>(map[k])];
    c.present = true;
    if (weight <= 0.0f) continue;
    Vec4 v = clip.sample(k, time);
    // q and -q are one rotation; sum them on the side of the pose below, or two nearly equal
    // rotations on opposite sides would cancel out.
    if (c.kind == ClipChannel::Rotation && glm::dot(v, c.result) < 0.0f) v = -v;
    c.sum += v * weight;
    c.weight += weight;
  }
}

void PoseBinding::endLayer(float layerWeight) {
  for (Channel& c : channels_) {
    if (!c.present) continue;
    c.touched = true;
    if (c.weight <= 0.0f) continue;
    // A layer covering a channel with less than full weight leaves the rest to the pose
    // below: mixing the layer's average by weight x coverage gives exactly that.
    const float influence = layerWeight * std::min(c.weight, 1.0f);
    if (influence <= 0.0f) continue;
    if (c.kind == ClipChannel::Position) {
      const Vec4 layer = c.sum / c.weight;
      c.result = influence >= 1.0f ? layer : c.result + (layer - c.result) * influence;
    } else {
      const float length = glm::length(c.sum);
      if (length < 1e-12f) continue;
      const Vec4 layer = c.sum / length;
      // Full influence, the usual case, needs no blend with the pose below.
      c.result =
          influence >= 1.0f ? layer : toVec4(nlerp(toQuat(c.result), toQuat(layer), influence));
    }
  }
}

void PoseBinding::write() {
  for (Channel& c : channels_) {
    if (!c.touched || !handles::alive(c.object)) continue;
    if (c.kind == ClipChannel::Position)
      c.transform->setLocalPosition(Vec3(c.result));
    else
      c.transform->setLocalRotation(toQuat(c.result));
  }
}

}  // namespace engine
