#pragma once
// Queries against the running physics world. Every query takes a layer mask and whether
// trigger colliders count (they do unless told otherwise). A zero-length direction, a negative
// distance or radius, or a non-finite value is refused with ArgumentError. With no physics
// world running, queries find nothing.

#include <span>

#include "engine/math/Math.h"
#include "engine/physics/Layers.h"

namespace engine {

class Collider;
class GameObject;
class RigidBody;

struct RaycastHit {
  Vec3 point{0, 0, 0};   // world (m)
  Vec3 normal{0, 0, 0};  // of the surface hit, unit
  float distance = 0;    // from the origin along the direction (m); for a sphere cast, how
                         // far its centre travels before touching
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  RigidBody* rigidbody = nullptr;  // the collider's body, or null
};

inline constexpr float kQueryDistanceLimit = 1.0e5f;  // m: "infinite" distances are cut here

namespace physics {

// The closest hit of a ray.
bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
             LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
// The first hit of a sphere moved along `direction`. Colliders that the sphere already overlaps
// or touches where it starts are not hits.
bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                float maxDistance = kInfinity, LayerMask mask = kAllLayers,
                QueryTriggers triggers = QueryTriggers::Collide);
// Whether a sphere overlaps or touches any collider.
bool checkSphere(Vec3 center, float radius, LayerMask mask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::Collide);
// The colliders a sphere overlaps or touches, up to out.size(); returns how many were written.
int overlapSphere(Vec3 center, float radius, std::span<Collider*> out, LayerMask mask = kAllLayers,
                  QueryTriggers triggers = QueryTriggers::Collide);

}  // namespace physics
}  // namespace engine
