#include "engine/physics/RigidBody.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WorldRecords.h"
#include "engine/reflection/Registration.h"

namespace engine {

namespace {
[[maybe_unused]] const auto kRegistration = registerComponent<RigidBody>("RigidBody", [](auto& t) {
  t.doc(
      "Makes its object a simulated body shaped by the first collider on it: dynamic (moved by "
      "physics) or kinematic (follows its transform).");
  t.field("mass", &RigidBody::mass).range(0.0001, 1e6).unit("kg");
  t.field("isKinematic", &RigidBody::isKinematic);
  t.field("useGravity", &RigidBody::useGravity);
  t.field("freezeRotation", &RigidBody::freezeRotation);
  t.field("drag", &RigidBody::drag).range(0, 1).unit("1/s");
  t.field("angularDrag", &RigidBody::angularDrag).range(0, 1).unit("1/s");
});
}  // namespace

RigidBody::RigidBody() : record_(std::make_unique<bt::BodyRecord>()) {}
RigidBody::~RigidBody() = default;

void RigidBody::onCreate() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->add(*this);
}

void RigidBody::onDestroy() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->remove(*this);
}

void RigidBody::onEnable() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->markDirty();
}

void RigidBody::onDisable() {
  onEnable();
}

Collider* RigidBody::collider() const {
  // The world asks every frame: look again only when the object's components or the found
  // one's switch changed, or none was found (a collider switched back on is found again: a
  // ragdoll's parts, whose colliders are off until it falls).
  const GameObject& object = gameObject();
  if (colliderVersion_ == object.componentsVersion() && collider_ && collider_->enabled())
    return collider_;
  collider_ = nullptr;
  for (const auto& c : object.components()) {
    auto* candidate = dynamic_cast<Collider*>(c.get());
    // A capsule mover is never a body's shape: it moves itself.
    if (candidate && candidate->enabled() && !candidate->isMover()) {
      collider_ = candidate;
      break;
    }
  }
  colliderVersion_ = object.componentsVersion();
  return collider_;
}

Vec3 RigidBody::velocity() const {
  const bt::BodyRecord& r = *record_;
  if (r.hasPendingVelocity) return r.pendingVelocity;
  return r.body && r.inWorld ? bt::vec(r.body->getLinearVelocity()) : Vec3{0, 0, 0};
}

void RigidBody::setVelocity(Vec3 velocity) {
  if (isKinematic) return;
  bt::BodyRecord& r = *record_;
  if (r.body && r.inWorld) {
    r.body->setLinearVelocity(bt::vec(velocity));
    r.body->activate(true);
    return;
  }
  // Not simulated yet: applied when the body enters the world.
  r.pendingVelocity = velocity;
  r.hasPendingVelocity = true;
}

Vec3 RigidBody::angularVelocity() const {
  const bt::BodyRecord& r = *record_;
  return r.body && r.inWorld ? bt::vec(r.body->getAngularVelocity()) * kRadToDeg : Vec3{0, 0, 0};
}

void RigidBody::setAngularVelocity(Vec3 degreesPerSecond) {
  bt::BodyRecord& r = *record_;
  if (!r.body || !r.inWorld || isKinematic) return;
  r.body->setAngularVelocity(bt::vec(degreesPerSecond * kDegToRad));
  r.body->activate(true);
}

}  // namespace engine
