#pragma once
// A simulated body. It takes its shape from the first collider on its object. Dynamic bodies
// are moved by the simulation, which writes their pose back to the transform; kinematic ones
// follow their transform and push dynamic bodies without being pushed.

#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

class Collider;
namespace bt {
struct BodyRecord;
}

class RigidBody : public Component {
 public:
  // --- Designer fields ---
  float mass = 1.0f;  // kg, > 0 for a dynamic body
  bool isKinematic = false;
  bool useGravity = true;
  bool freezeRotation = false;
  float drag = 0.0f;          // linear damping, 0..1 per second
  float angularDrag = 0.05f;  // angular damping, 0..1 per second

  RigidBody();
  ~RigidBody() override;
  void onCreate() override;
  void onDestroy() override;
  void onEnable() override;
  void onDisable() override;

  // m/s. Setting it wakes the body; a kinematic body ignores it.
  Vec3 velocity() const;
  void setVelocity(Vec3 velocity);
  Vec3 angularVelocity() const;  // degrees per second
  void setAngularVelocity(Vec3 degreesPerSecond);
  // The collider that gives the body its shape, or null while it has none.
  Collider* collider() const;

  // The physics world's record of this body (engine/physics/WorldRecords.h). Only the physics
  // layer reads it.
  bt::BodyRecord& record() const { return *record_; }

 private:
  // The collider as last looked up, and the object's component version then.
  mutable Collider* collider_ = nullptr;
  mutable uint32_t colliderVersion_ = ~0u;
  std::unique_ptr<bt::BodyRecord> record_;
};

}  // namespace engine
