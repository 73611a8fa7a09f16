#pragma once
// What every query of the physics layer shares: which collision objects it may hit (one filter
// for the world's queries, the capsule mover's sweeps and its probes), the collider behind a
// collision object, and rays that are exact against boxes of any size. Internal to the physics
// layer.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <span>

#include "engine/math/Math.h"
#include "engine/physics/Layers.h"

namespace engine {
class Collider;
}

namespace engine::bt {

// The collider a collision object stands for (static geometry, a body's or a mover's), or null.
Collider* colliderOf(const btCollisionObject* object);

struct Filter {
  LayerMask mask = kAllLayers;
  QueryTriggers triggers = QueryTriggers::Collide;
  const btCollisionObject* self = nullptr;  // the asking object, never a hit
  std::span<Collider* const> skip{};        // colliders that are no hits either
  bool staticOrKinematicOnly = false;       // dynamic bodies are no hits

  bool accepts(const btCollisionObject* object) const;
  bool accepts(const btBroadphaseProxy* proxy) const {
    return accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
};

struct RayHit {
  const btCollisionObject* object = nullptr;  // null: no hit
  float fraction = 1;                         // of the way from the start to the end
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};  // unit, out of the surface hit
};

// The closest surface a segment meets, among the objects the filter accepts. A segment that
// starts inside a shape does not hit that shape. Boxes are intersected exactly (the physics'
// general convex ray test loses the top face of boxes hundreds of metres wide), other convex
// shapes by the accurate convex cast, triangle meshes and height fields by their own tests.
RayHit castRay(btCollisionWorld& world, Vec3 from, Vec3 to, const Filter& filter);
// The same test against one object alone: what castRay reports when that object is the
// closest it meets.
RayHit castRayAgainst(const btCollisionObject& object, Vec3 from, Vec3 to);

struct CapsuleHit {
  const btCollisionObject* object = nullptr;  // null: no hit
  float fraction = 1;                         // of the way from the start to the end
  Vec3 point{0, 0, 0};                        // on the surface met
  Vec3 normal{0, 0, 0};                       // unit, out of that surface towards the capsule
};

// How shapes are met: Exact meets boxes (a body's too), spheres and capsules in closed form and
// other shapes by the physics' general convex cast, which stops within a millimetre of what it
// meets and costs several times more; General uses the general cast for every shape.
enum class CapsuleCast : uint8_t { Exact, General };

// The first surface an upright capsule meets moving from `from` to `to` (its centre), among the
// objects the filter accepts. Surfaces it moves away from or along do not stop it, so a capsule
// resting against a wall can leave it; one it starts inside and moves further into stops it at
// once. The world's broadphase is the tree broadphase, as the physics world makes it (and for
// gather).
CapsuleHit castCapsule(btCollisionWorld& world, const btCapsuleShape& capsule, Vec3 from, Vec3 to,
                       const Filter& filter, CapsuleCast cast = CapsuleCast::Exact);
// The same test against the objects of `candidates` alone (from gather): for several sweeps
// that all stay within the box the candidates were gathered for.
CapsuleHit castCapsule(std::span<const btCollisionObject* const> candidates,
                       const btCapsuleShape& capsule, Vec3 from, Vec3 to,
                       CapsuleCast cast = CapsuleCast::Exact);
// The objects the filter accepts whose bounding boxes overlap the box from `lo` to `hi`, into
// `out`; how many, or -1 when there are more than it holds.
int gather(btCollisionWorld& world, Vec3 lo, Vec3 hi, const Filter& filter,
           std::span<const btCollisionObject*> out);
// The same test against one object alone, placed at `pose`.
CapsuleHit castCapsuleAgainst(const btCollisionObject& object, const btTransform& pose,
                              const btCapsuleShape& capsule, Vec3 from, Vec3 to,
                              CapsuleCast cast = CapsuleCast::Exact);

}  // namespace engine::bt
