#pragma once
// Links this object's rigid body to another (`connectedBody`), or to a fixed point in the world
// when none is set, at `anchor`. The bodies keep the anchor in common and may turn about it
// within limits: the twist about `axis` and the swing of `axis` away from where it pointed
// when the scene was built, each up to its limit either way. A chain of bodies linked this
// way falls as one; a ragdoll is such a chain whose bodies stay kinematic until it is switched
// on. A joint whose body, or whose connected body, is destroyed or switched off takes part in
// nothing; one whose connected body was destroyed is not linked to the world instead.

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class RigidBody;
namespace bt {
struct JointRecord;
}

class Joint : public Component {
 public:
  // --- Designer fields ---
  Ref<RigidBody> connectedBody;  // empty: linked to the world where the anchor is
  Vec3 anchor{0, 0, 0};          // in this object's local space (m, scaled with it)
  Vec3 axis{1, 0, 0};            // the twist axis, in this object's local space
  float swingLimit = 45.0f;      // degrees either way, 0..175
  float twistLimit = 20.0f;      // degrees either way, 0..175
  bool enableCollision = false;  // the two linked bodies collide with each other

  Joint();
  ~Joint() override;
  void onCreate() override;
  void onDestroy() override;
  void onEnable() override;
  void onDisable() override;

  // The body this joint moves: the rigid body on its object, or null.
  RigidBody* body() const;
  // Whether the joint links its bodies in the simulation now.
  bool linked() const;

  // The physics world's record of this joint (engine/physics/WorldRecords.h). Only the physics
  // layer reads it.
  bt::JointRecord& record() const { return *record_; }

 private:
  // The body as last looked up, and the object's component version then.
  mutable RigidBody* body_ = nullptr;
  mutable uint32_t bodyVersion_ = ~0u;
  std::unique_ptr<bt::JointRecord> record_;
};

}  // namespace engine
