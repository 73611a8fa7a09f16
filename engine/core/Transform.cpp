/*
 * Keeps a tree of local positions, rotations and scales and works out world values from them on
 * demand. Setters store local values and mark the transform and its descendants dirty; world
 * setters first convert through the parent. World getters go through refresh(), which brings the
 * ancestors up to date before combining. Reparenting changes the links on both sides, then reports
 * to the game object.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"

namespace engine {

Handle liveHandle(const Transform& transform) {
  return transform.gameObject().handle();
}

Vec3 Transform::localEulerAngles() const {
  return eulerFromQuat(localRotation_);
}

void Transform::setLocalPosition(Vec3 position) {
  localPosition_ = position;
  markDirty();
}

void Transform::setLocalRotation(Quat rotation) {
  localRotation_ = glm::normalize(rotation);
  markDirty();
}

void Transform::setLocalScale(Vec3 scale) {
  localScale_ = scale;
  markDirty();
}

void Transform::setLocalEulerAngles(Vec3 degrees) {
  setLocalRotation(quatFromEuler(degrees));
}

Vec3 Transform::position() const {
  return Vec3(localToWorldMatrix()[3]);
}

Quat Transform::rotation() const {
  refresh();
  return worldRotation_;
}

Vec3 Transform::eulerAngles() const {
  return eulerFromQuat(rotation());
}

// A per-axis product of the scales up the chain that ignores rotation, so under a rotated parent
// with uneven scale it only approximates the matrix.
Vec3 Transform::lossyScale() const {
  refresh();
  return worldScale_;
}

void Transform::setPosition(Vec3 position) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(position) : position);
}

// World rotation is parent times local, so the parent's inverse goes on the left. With a parent
// turned 90 degrees and a target of 120 about the same axis, the local turn is 30.
void Transform::setRotation(Quat rotation) {
  setLocalRotation(parent_ ? inverse(parent_->rotation()) * rotation : rotation);
}

void Transform::setEulerAngles(Vec3 degrees) {
  setRotation(quatFromEuler(degrees));
}

const Mat4& Transform::localToWorldMatrix() const {
  refresh();
  return localToWorld_;
}

Mat4 Transform::worldToLocalMatrix() const {
  return glm::inverse(localToWorldMatrix());
}

Vec3 Transform::transformPoint(Vec3 local) const {
  return Vec3(localToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  return Vec3(worldToLocalMatrix() * Vec4(world, 1.0f));
}

Vec3 Transform::transformDirection(Vec3 local) const {
  return rotate(rotation(), local);
}

Vec3 Transform::inverseTransformDirection(Vec3 world) const {
  return rotate(inverse(rotation()), world);
}

// The w of 0 drops the translation but keeps rotation and scale; transformDirection applies
// rotation alone.
Vec3 Transform::transformVector(Vec3 local) const {
  return Vec3(localToWorldMatrix() * Vec4(local, 0.0f));
}

Vec3 Transform::inverseTransformVector(Vec3 world) const {
  return Vec3(worldToLocalMatrix() * Vec4(world, 0.0f));
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // isChildOf() starts at the transform itself, so this also refuses making it its own parent.
  if (parent && parent->isChildOf(*this))
    throw ArgumentError("Cannot make '" + gameObject().name() +
                        "' a child of its own descendant '" + parent->gameObject().name() + "'");
  if (parent && &parent->gameObject().scene() != &gameObject().scene())
    throw ArgumentError("Cannot parent '" + gameObject().name() +
                        "' to an object of another scene");

  // Read before detach(), because these values still depend on the old parent.
  const Vec3 worldPosition = position();
  const Quat worldRotation = rotation();
  const Vec3 worldScale = lossyScale();

  detach();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  markDirty();

  if (worldPositionStays) {
    setPosition(worldPosition);
    setRotation(worldRotation);
    if (parent_) {
      // A zero parent scale cannot be undone; keep the local scale then.
      const Vec3 ps = parent_->lossyScale();
      // World scale 6 under a parent scale of 3 gives 2.
      Vec3 s = localScale_;
      for (int i = 0; i < 3; ++i)
        if (ps[i] != 0.0f) s[i] = worldScale[i] / ps[i];
      setLocalScale(s);
    } else {
      setLocalScale(worldScale);
    }
  }
  // Comes last because Scene::parentChanged reads the new parent to decide whether the object is a
  // root.
  gameObject().parentChanged();
}

// Only unlinks, keeping the order of the remaining siblings. Marking dirty and updating the
// scene's roots are left to the caller.
void Transform::detach() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_)
    t = t->parent_;
  return *t;
}

Transform& Transform::child(int index) const {
  if (index < 0 || index >= childCount())
    throw OutOfRangeError("Child index " + std::to_string(index) + " is out of range for '" +
                          gameObject().name() + "' with " + std::to_string(childCount()) +
                          " children");
  return *children_[static_cast<size_t>(index)];
}

// Takes the first child matching each name and never backtracks: for "Arm/Hand" with two children
// named Arm, only the first is searched. An empty path gives null.
Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty() && t) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (const Transform* c : t->children_)
      if (c->gameObject().name() == name) {
        next = c;
        break;
      }
    t = next;
  }
  return const_cast<Transform*>(t == this ? nullptr : t);
}

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

// A dirty transform must have only dirty descendants, or the early return would leave stale ones
// below. refresh() upholds this by cleaning parents first.
void Transform::markDirty() {
  if (dirty_) return;  // its descendants are dirty already
  dirty_ = true;
  for (Transform* c : children_)
    c->markDirty();
}

void Transform::refresh() const {
  if (!dirty_) return;
  const Mat4 local = trs(localPosition_, localRotation_, localScale_);
  if (parent_) {
    parent_->refresh();
    localToWorld_ = parent_->localToWorld_ * local;
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    worldScale_ = parent_->worldScale_ * localScale_;
  } else {
    localToWorld_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  dirty_ = false;
  // Counts recomputations, not setter calls: three moves between two reads raise it by one.
  ++worldVersion_;
}

uint32_t Transform::worldVersion() const {
  refresh();
  return worldVersion_;
}

}  // namespace engine
