#pragma once
// The physics world: a Bullet dynamics world holding every collider, rigid body and capsule
// mover of the running scene. It runs at frame step 4: it brings Bullet up to date with the
// scene (new, changed, enabled and disabled colliders; moved static and kinematic objects),
// steps the simulation at a fixed rate, writes dynamic bodies back to their transforms and
// raises trigger hooks. Queries (engine/physics/Physics.h) read it at any time.

#include <compare>
#include <memory>
#include <span>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;
class btCollisionShape;

namespace engine {

class Collider;
class RigidBody;
class Joint;
class CharacterControl;
struct RaycastHit;

struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};   // m/s²
  float fixedTimeStep = 0.02f;  // s per simulation step
  int maxStepsPerFrame = 8;     // a long frame drops simulation time beyond this
};

class PhysicsWorld final : public FrameSystem {
 public:
  explicit PhysicsWorld(Engine& engine, PhysicsSettings settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world of the running engine, or null.
  static PhysicsWorld* current();

  void runFrameStep() override;

  // --- Queries; see Physics.h for their contracts ---
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
               QueryTriggers triggers);
  // The same ray against one collider alone, as raycast would report it if it were the first
  // hit: for callers that know nothing else lies on the way.
  bool raycastAgainst(const Collider& target, Vec3 origin, Vec3 direction, RaycastHit& hit,
                      float maxDistance);
  bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                  LayerMask mask, QueryTriggers triggers);
  bool checkSphere(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers);
  int overlapSphere(Vec3 center, float radius, std::span<Collider*> out, LayerMask mask,
                    QueryTriggers triggers);

  // --- What colliders and bodies tell the world ---
  void add(Collider& c);     // on creation
  void remove(Collider& c);  // on destruction: its Bullet objects leave the world
  void add(RigidBody& b);
  void remove(RigidBody& b);
  void add(Joint& j);
  void remove(Joint& j);
  // An enabled flag changed: queries bring the world up to date first, so a switch is seen at
  // once.
  void markDirty() { dirty_ = true; }
  // Brings one collider up to date now (a mover before it moves).
  void sync(Collider& c) { syncCollider(c); }

  // Brings Bullet up to date with the scene now (queries do this themselves when something was
  // added, removed, enabled or disabled since the last step).
  void sync();
  btDiscreteDynamicsWorld& bullet() { return *world_; }
  // Changes whenever geometry came, went or changed shape, anywhere (static geometry or a
  // kinematic body added, removed, enabled, disabled or reshaped, a mover resized or put
  // somewhere by code). Geometry that only moved disturbs the movers near it instead
  // (CharacterControl::disturb).
  uint64_t solidVersion() const { return solidVersion_; }
  const PhysicsSettings& settings() const { return settings_; }

 private:
  void syncCollider(Collider& c);
  void syncBody(RigidBody& b);
  void removeObject(Collider& c);
  void removeBody(RigidBody& b);
  void syncJoint(Joint& j);
  void removeJoint(Joint& j);
  void orderBodies();
  void recordMove(Collider& c, btCollisionObject& object, const Pose& from, const Pose& to);
  void moveMovers();
  void simulate();
  bool nothingToSimulate() const;
  void writeBack();
  void noticeBodiesNearMovers();
  void raiseTriggers();
  // Colliders overlapping or touching `shape` placed upright at `position`, into `out` (up to
  // its size); returns how many.
  int overlapping(const btCollisionShape& shape, const Vec3& position, LayerMask mask,
                  QueryTriggers triggers, std::span<Collider*> out);

  Engine& engine_;
  PhysicsSettings settings_;
  struct Bullet;
  std::unique_ptr<Bullet> bt_;
  btDiscreteDynamicsWorld* world_ = nullptr;
  double accumulator_ = 0.0;
  bool dirty_ = true;
  bool staticAdded_ = false;  // static geometry entered the world during this sync
  uint64_t solidVersion_ = 1;

  std::vector<Collider*> colliders_;
  std::vector<RigidBody*> bodies_;  // parents before children once orderBodies has run
  uint64_t bodiesOrdered_ = 0;      // the hierarchy version they were ordered for, 0: never
  std::vector<Joint*> joints_;
  std::vector<CharacterControl*> movers_;
  std::vector<Collider*> triggers_;  // the triggers at the last sync

  // Geometry the sync found moved (kinematic bodies, static colliders moved by code): it
  // carries the movers standing on it, pushes those in its way and disturbs those near it.
  struct Moved {
    Collider* collider;
    const btCollisionObject* object;
    Pose from, to;
    Vec3 lo, hi;  // the box around both places (m)
  };
  std::vector<Moved> moved_;

  // Trigger overlaps: this frame's and last frame's (trigger, other) pairs, sorted.
  struct Pair {
    Collider* trigger;
    Collider* other;
    Handle triggerHandle;
    Handle otherHandle;
    auto operator<=>(const Pair& o) const {
      if (const auto order = trigger <=> o.trigger; order != 0) return order;
      return other <=> o.other;
    }
    bool operator==(const Pair& o) const { return trigger == o.trigger && other == o.other; }
  };
  std::vector<Pair> pairs_, previousPairs_;
  std::vector<Collider*> scratch_;
};

}  // namespace engine
