/*
 * Registers the joint with scene data and reports its lifecycle to the physics world, which builds
 * the Bullet constraint. Creation and destruction add or remove the joint, while a switch only
 * marks the world dirty. The world's sync then asks body() for the near end and fills the record
 * that linked() reads.
 */
#include "engine/physics/Joint.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WorldRecords.h"
#include "engine/reflection/Registration.h"

namespace engine {

namespace {

[[maybe_unused]] const auto kRegistration = registerComponent<Joint>("Joint", [](auto& t) {
  t.doc(
      "Links this object's rigid body to connectedBody (or the world) at anchor, turning within "
      "twist and swing limits: the links of a ragdoll.");
  t.field("connectedBody", &Joint::connectedBody);
  t.field("anchor", &Joint::anchor).unit("m");
  t.field("axis", &Joint::axis);
  t.field("swingLimit", &Joint::swingLimit).range(0, 175).unit("degrees");
  t.field("twistLimit", &Joint::twistLimit).range(0, 175).unit("degrees");
  t.field("enableCollision", &Joint::enableCollision);
  t.check([](const Joint& j) -> std::optional<FieldProblem> {
    const float length = glm::length(j.axis);
    // The negated comparison refuses NaN, and isfinite refuses an infinite length.
    if (!(length > 1e-4f) || !std::isfinite(length))
      return FieldProblem{"axis", "a joint's twist axis needs a direction (a non-zero vector)"};
    return std::nullopt;
  });
});

}  // namespace

Joint::Joint() : record_(std::make_unique<bt::JointRecord>()) {}
Joint::~Joint() = default;

void Joint::onCreate() {
  // A joint created before the world is picked up by the world's constructor.
  if (PhysicsWorld* world = PhysicsWorld::current()) world->add(*this);
}

void Joint::onDestroy() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->remove(*this);
}

void Joint::onEnable() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->markDirty();
}

void Joint::onDisable() {
  onEnable();
}

RigidBody* Joint::body() const {
  // The world asks every frame: look again only when the object's components changed.
  const GameObject& object = gameObject();
  // A missing body is remembered as null until the components change.
  if (bodyVersion_ != object.componentsVersion()) {
    body_ = object.getComponent<RigidBody>();
    bodyVersion_ = object.componentsVersion();
  }
  return body_;
}

bool Joint::linked() const {
  // Stays false after creation until a sync finds the needed bodies in the world.
  return record_->constraint && record_->inWorld;
}

}  // namespace engine
