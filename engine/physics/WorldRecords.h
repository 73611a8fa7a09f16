#pragma once
// The physics world's record of each collider and body: what it has made of them in Bullet,
// and from what, so that its sync does only what changed. A component owns its record and hands
// it out (Collider::record, RigidBody::record) without reading it; the world keeps it up to
// date (engine/physics/PhysicsWorld.cpp), the capsule mover reads its own shape and object for
// its sweeps, and a body keeps a velocity set before it is simulated. Internal to the physics
// layer.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>

#include "engine/physics/Collider.h"

namespace engine::bt {

struct ColliderRecord {
  BulletPtr<btCollisionShape> shape;
  // The collider's own collision object, while it stands alone: static geometry or a mover.
  BulletPtr<btCollisionObject> object;
  bool inWorld = false;  // the object is in the Bullet world

  // What the shape was made from.
  Collider::ShapeKey key{};
  Vec3 scale{0, 0, 0};
  Vec3 offset{0, 0, 0};  // the shape's origin from the centre, scaled, in the object's frame
  bool invalidReported = false;

  // Where the object was put, and what the collider's state was when the world last found
  // nothing to do: while all of it holds, the sync has nothing to do for this collider.
  Pose pose;
  bool posed = false;
  uint32_t transformVersion = 0;
  uint32_t componentsVersion = 0;
  Vec3 center{0, 0, 0};
  bool trigger = false;
  bool settled = false;
};

struct BodyRecord {
  BulletPtr<btRigidBody> body;
  BulletPtr<btCompoundShape> compound;  // the collider's shape at its offset
  bool inWorld = false;

  // What the body was made from; a change makes it anew.
  Collider* builtFrom = nullptr;
  bool kinematic = false;
  bool gravity = true;
  float mass = 0.0f;
  bool freeze = false;

  // A velocity set before the body was simulated, applied when it enters the world.
  Vec3 pendingVelocity{0, 0, 0};
  bool hasPendingVelocity = false;
};

struct JointRecord {
  std::unique_ptr<btConeTwistConstraint> constraint;
  bool inWorld = false;

  // The bodies it was made for (the connected one is Bullet's fixed body for the world); a
  // body made anew makes the joint anew.
  const btRigidBody* builtA = nullptr;
  const btRigidBody* builtB = nullptr;
  std::array<float, 9> key{};  // anchor, axis, limits and collision it was made with

  // The joint's frame in the connected body's space (or the world's), worked out once from
  // where the objects stood when both were first there, so the limits keep the scene's rest
  // pose when a ragdoll's bodies join the world or are made anew mid-animation.
  btTransform connectedFrame = btTransform::getIdentity();
  bool framed = false;
  const RigidBody* framedFor = nullptr;  // the connected body of that frame, null: the world
  std::array<float, 6> frameKey{};       // the anchor and axis of that frame
  // A connected body was seen: once it is gone the joint links nothing, not the world.
  bool hadConnected = false;
  bool problemReported = false;
};

}  // namespace engine::bt
