#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy.
//
// Local values are stored; world values are derived from the parent chain and cached until
// something above or at this transform changes.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  GameObject& gameObject() const { return *gameObject_; }

  // --- Local pose (relative to the parent) ---
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  // Euler angles in degrees, each in [0, 360), composed about z, then x, then y.
  Vec3 localEulerAngles() const;
  void setLocalPosition(Vec3 position);
  void setLocalRotation(Quat rotation);
  void setLocalScale(Vec3 scale);
  void setLocalEulerAngles(Vec3 degrees);

  // --- World pose ---
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const;
  // The product of the scales up the chain, ignoring any skew that rotated parents cause.
  Vec3 lossyScale() const;
  void setPosition(Vec3 position);
  void setRotation(Quat rotation);
  void setEulerAngles(Vec3 degrees);
  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  // Changes whenever the world placement has changed since it was last read (this transform's
  // or an ancestor's), so that work derived from it can be kept until then.
  uint32_t worldVersion() const;

  Vec3 forward() const { return rotate(rotation(), kForward); }
  Vec3 right() const { return rotate(rotation(), kRight); }
  Vec3 up() const { return rotate(rotation(), kUp); }

  // --- Conversions between this transform's local space and world space ---
  Vec3 transformPoint(Vec3 local) const;  // position, rotation and scale
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const;  // rotation only; keeps the length
  Vec3 inverseTransformDirection(Vec3 world) const;
  Vec3 transformVector(Vec3 local) const;  // rotation and scale
  Vec3 inverseTransformVector(Vec3 world) const;

  // --- Hierarchy ---
  Transform* parent() const { return parent_; }
  // Keeps the world pose unless `worldPositionStays` is false. Making a transform its own
  // ancestor is refused with ArgumentError.
  void setParent(Transform* parent, bool worldPositionStays = true);
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform& child(int index) const;  // OutOfRangeError outside 0..childCount()-1
  const std::vector<Transform*>& children() const { return children_; }
  // A descendant by a relative path of names ("Arms/Hand"), inactive ones included.
  Transform* find(std::string_view path) const;
  bool isChildOf(const Transform& ancestor) const;  // true for itself too

 private:
  friend class GameObject;
  friend class Scene;
  explicit Transform(GameObject& owner) : gameObject_(&owner) {}
  void markDirty();
  void refresh() const;
  void detach();

  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;

  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};

  // Derived from the parent chain; a dirty transform has only dirty descendants.
  mutable bool dirty_ = true;
  mutable Mat4 localToWorld_{1.0f};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable uint32_t worldVersion_ = 0;
};

Handle liveHandle(const Transform& transform);

}  // namespace engine
