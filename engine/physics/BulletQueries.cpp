#include "engine/physics/BulletQueries.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CapsuleSweep.h"
#include "engine/physics/Collider.h"

namespace engine::bt {

Collider* colliderOf(const btCollisionObject* object) {
  return object ? static_cast<Collider*>(object->getUserPointer()) : nullptr;
}

bool Filter::accepts(const btCollisionObject* object) const {
  if (object == self) return false;
  const Collider* c = colliderOf(object);
  if (!c) return false;
  if (!(mask & layerBit(c->gameObject().layer()))) return false;
  if (c->isTrigger && triggers == QueryTriggers::Ignore) return false;
  if (staticOrKinematicOnly && !object->isStaticOrKinematicObject()) return false;
  return std::find(skip.begin(), skip.end(), c) == skip.end();
}

namespace {

// The segment from `a` to `b` (in the box's frame) against a box of half extents `half`
// centred on the origin: the entry fraction and the face's normal, or false. A segment that
// starts inside the box, or misses it, does not hit it.
bool segmentBox(const btVector3& a, const btVector3& b, const btVector3& half, float& fraction,
                btVector3& normal) {
  const btVector3 d = b - a;
  float enter = -1, exit = 1;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      if (std::abs(a[i]) > half[i]) return false;
      continue;
    }
    const float inverse = 1.0f / d[i];
    float t0 = (-half[i] - a[i]) * inverse;
    float t1 = (half[i] - a[i]) * inverse;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = i;
    }
    exit = std::min(exit, t1);
    if (enter > exit) return false;
  }
  if (axis < 0 || enter < 0 || enter > 1) return false;
  fraction = enter;
  normal.setZero();
  normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  return true;
}

// The segment against collision objects one by one, keeping the closest hit.
struct RayTest {
  btVector3 from, to;
  RayHit best;

  void keep(const btCollisionObject* object, float fraction, const btVector3& normal) {
    best.object = object;
    best.fraction = fraction;
    best.normal = normalizeSafe(vec(normal));
    best.point = vec(from.lerp(to, fraction));
  }

  // A box placed at `pose`: exact.
  void boxTest(const btCollisionObject* object, const btBoxShape& box, const btTransform& pose) {
    const btTransform inverse = pose.inverse();
    float fraction = 0;
    btVector3 normal;
    if (segmentBox(inverse * from, inverse * to, box.getHalfExtentsWithMargin(), fraction,
                   normal) &&
        fraction < best.fraction)
      keep(object, fraction, pose.getBasis() * normal);
  }

  void generalTest(const btCollisionObject* object, const btCollisionShape* shape,
                   const btTransform& pose) {
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    result.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    result.m_closestHitFraction = best.fraction;
    btCollisionObjectWrapper wrapper(nullptr, shape, object, pose, -1, -1);
    btCollisionWorld::rayTestSingleInternal(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), &wrapper,
                                            result);
    if (result.hasHit() && result.m_closestHitFraction < best.fraction)
      keep(object, result.m_closestHitFraction, result.m_hitNormalWorld);
  }

  void shapeTest(const btCollisionObject* object, const btCollisionShape* shape,
                 const btTransform& pose) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      boxTest(object, *static_cast<const btBoxShape*>(shape), pose);
    } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      // A body's shape: its collider's shape at an offset.
      auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        shapeTest(object, compound->getChildShape(i), pose * compound->getChildTransform(i));
    } else {
      generalTest(object, shape, pose);
    }
  }

  void objectTest(const btCollisionObject* object) {
    shapeTest(object, object->getCollisionShape(), object->getWorldTransform());
  }
};

// Points a broadphase walk along the segment from `a` to `b`.
void aim(btBroadphaseRayCallback& walk, const btVector3& a, const btVector3& b) {
  const btVector3 dir = (b - a).normalized();
  for (int i = 0; i < 3; ++i) {
    walk.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
    walk.m_signs[i] = walk.m_rayDirectionInverse[i] < 0;
  }
  walk.m_lambda_max = dir.dot(b - a);
}

// The segment through the broadphase: every object whose box it crosses, that the filter takes.
struct RayWalk : btBroadphaseRayCallback {
  const Filter& filter;
  RayTest test;

  RayWalk(const Filter& f, const btVector3& a, const btVector3& b) : filter(f), test{a, b, {}} {
    aim(*this, a, b);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (test.best.fraction == 0) return false;
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (filter.accepts(object)) test.objectTest(object);
    return true;
  }
};

// The closest point to p on the segment a-b.
Vec3 closestOnSegment(Vec3 a, Vec3 b, Vec3 p) {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return a + ab * t;
}

capsule::DVec3 dvec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
Vec3 vec(const capsule::DVec3& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
// A world direction in the frame of `basis`.
capsule::DVec3 into(const btMatrix3x3& basis, const capsule::DVec3& v) {
  return {basis[0][0] * v.x + basis[1][0] * v.y + basis[2][0] * v.z,
          basis[0][1] * v.x + basis[1][1] * v.y + basis[2][1] * v.z,
          basis[0][2] * v.x + basis[1][2] * v.y + basis[2][2] * v.z};
}
capsule::DVec3 outOf(const btMatrix3x3& basis, const capsule::DVec3& v) {
  return {basis[0][0] * v.x + basis[0][1] * v.y + basis[0][2] * v.z,
          basis[1][0] * v.x + basis[1][1] * v.y + basis[1][2] * v.z,
          basis[2][0] * v.x + basis[2][1] * v.y + basis[2][2] * v.z};
}

// The upright capsule along its way, against collision objects one by one, keeping the first
// surface that blocks it.
struct CapsuleTest {
  const btCapsuleShape& moving;
  Vec3 from, to;
  CapsuleCast cast;
  CapsuleHit best{};

  double radius() const { return moving.getRadius(); }
  capsule::DVec3 halfAxis() const { return {0, moving.getHalfHeight(), 0}; }

  void offer(const btCollisionObject* object, float fraction, Vec3 normal, Vec3 point) {
    // Surfaces it moves away from or along do not block it.
    const Vec3 motion = to - from;
    if (glm::dot(normal, motion) >= -1.0e-5f * glm::length(motion)) return;
    if (fraction >= best.fraction) return;
    best = {object, fraction, point, normal};
  }

  // An exact contact of the cores, met within the part of the way still open; `rounding` is the
  // still shape's radius about its core.
  void offerContact(const btCollisionObject* object, const capsule::Contact& c, double rounding,
                    const btTransform& frame) {
    const capsule::DVec3 normal = outOf(frame.getBasis(), c.normal);
    const capsule::DVec3 point =
        outOf(frame.getBasis(), c.point + c.normal * rounding) + dvec(frame.getOrigin());
    offer(object, static_cast<float>(c.fraction) * best.fraction, glm::normalize(vec(normal)),
          vec(point));
  }

  void boxTest(const btCollisionObject* object, const btBoxShape& box, const btTransform& pose) {
    // In the box's frame, over the part of the way still open.
    const btMatrix3x3& basis = pose.getBasis();
    const capsule::DVec3 centre =
        into(basis, capsule::DVec3(from.x, from.y, from.z) - dvec(pose.getOrigin()));
    const capsule::DVec3 motion = into(basis, capsule::DVec3(to - from) * double(best.fraction));
    const capsule::DVec3 axis = into(basis, halfAxis());
    capsule::Contact c;
    if (capsule::againstBox(centre - axis, centre + axis, motion, radius() + box.getMargin(),
                            dvec(box.getHalfExtentsWithoutMargin()), c))
      offerContact(object, c, box.getMargin(), pose);
  }

  // A capsule along its own up axis, or a sphere (a capsule whose segment is a point).
  void roundTest(const btCollisionObject* object, const capsule::DVec3& halfCore, double rounding,
                 const btTransform& pose) {
    const capsule::DVec3 centre = capsule::DVec3(from.x, from.y, from.z);
    const capsule::DVec3 motion = capsule::DVec3(to - from) * double(best.fraction);
    const capsule::DVec3 other = dvec(pose.getOrigin());
    capsule::Contact c;
    if (capsule::againstSegment(centre - halfAxis(), centre + halfAxis(), motion,
                                radius() + rounding, other - halfCore, other + halfCore, c))
      offerContact(object, c, rounding, btTransform::getIdentity());
  }

  // Any convex shape, by the general cast.
  struct General : btCollisionWorld::ClosestConvexResultCallback {
    CapsuleTest& test;
    explicit General(CapsuleTest& t)
        : ClosestConvexResultCallback(bt::vec(t.from), bt::vec(t.to)), test(t) {
      m_closestHitFraction = t.best.fraction;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
      // The surface normal, turned to face the capsule: shapes differ in which way they report
      // it. Without one, the direction from the contact towards the capsule's core segment.
      const Vec3 centre = test.from + (test.to - test.from) * r.m_hitFraction;
      const Vec3 point = bt::vec(r.m_hitPointLocal);
      const Vec3 half = vec(test.halfAxis());
      const Vec3 core = closestOnSegment(centre - half, centre + half, point);
      Vec3 n = normalizeSafe(bt::vec(
          inWorld ? r.m_hitNormalLocal
                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal));
      if (n == Vec3{0, 0, 0}) n = normalizeSafe(core - point);
      if (glm::dot(n, core - point) < 0) n = -n;
      test.offer(r.m_hitCollisionObject, r.m_hitFraction, n, point);
      m_closestHitFraction = test.best.fraction;
      return m_closestHitFraction;
    }
  };
  void generalTest(const btCollisionObject* object, const btCollisionShape* shape,
                   const btTransform& pose) {
    General result(*this);
    btCollisionObjectWrapper wrapper(nullptr, shape, object, pose, -1, -1);
    btCollisionWorld::objectQuerySingleInternal(
        &moving, btTransform(btQuaternion::getIdentity(), bt::vec(from)),
        btTransform(btQuaternion::getIdentity(), bt::vec(to)), &wrapper, result, 0.0f);
  }

  void shapeTest(const btCollisionObject* object, const btCollisionShape* shape,
                 const btTransform& pose) {
    const int type = shape->getShapeType();
    if (type == COMPOUND_SHAPE_PROXYTYPE) {
      // A body's shape: its collider's shape at an offset.
      auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        shapeTest(object, compound->getChildShape(i), pose * compound->getChildTransform(i));
    } else if (cast == CapsuleCast::General) {
      generalTest(object, shape, pose);
    } else if (type == BOX_SHAPE_PROXYTYPE) {
      boxTest(object, *static_cast<const btBoxShape*>(shape), pose);
    } else if (type == CAPSULE_SHAPE_PROXYTYPE) {
      auto* other = static_cast<const btCapsuleShape*>(shape);
      const btVector3 axis = pose.getBasis().getColumn(other->getUpAxis());
      roundTest(object, dvec(axis) * double(other->getHalfHeight()), other->getRadius(), pose);
    } else if (type == SPHERE_SHAPE_PROXYTYPE) {
      roundTest(object, capsule::DVec3{0}, static_cast<const btSphereShape*>(shape)->getRadius(),
                pose);
    } else {
      generalTest(object, shape, pose);
    }
  }
};

// The capsule through the broadphase: every object whose box its way comes near.
struct CapsuleWalk : btBroadphaseRayCallback {
  const Filter& filter;
  CapsuleTest& test;

  CapsuleWalk(const Filter& f, CapsuleTest& t) : filter(f), test(t) {
    aim(*this, bt::vec(t.from), bt::vec(t.to));
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (test.best.fraction == 0) return false;
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (filter.accepts(object))
      test.shapeTest(object, object->getCollisionShape(), object->getWorldTransform());
    return true;
  }
};

// Every leaf of a broadphase tree whose box overlaps `box`, until `visit` says stop.
template <class Visit>
bool visitOverlapping(const btDbvtNode* node, const btDbvtAabbMm& box, Visit& visit) {
  if (!node || !Intersect(node->volume, box)) return true;
  if (node->isinternal())
    return visitOverlapping(node->childs[0], box, visit) &&
           visitOverlapping(node->childs[1], box, visit);
  return visit.process(static_cast<const btBroadphaseProxy*>(node->data));
}

// Every proxy of the world's broadphase whose box overlaps `lo`..`hi`, until `visit` says stop.
template <class Visit>
void visitBox(btCollisionWorld& world, const btVector3& lo, const btVector3& hi, Visit& visit) {
  auto& tree = static_cast<btDbvtBroadphase&>(*world.getBroadphase());
  const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
  for (const btDbvt& set : tree.m_sets)
    if (!visitOverlapping(set.m_root, box, visit)) break;
}

// Half the size of the box round `capsule`, upright.
btVector3 capsuleExtent(const btCapsuleShape& capsule) {
  const btScalar r = capsule.getRadius();
  return {r, capsule.getHalfHeight() + r, r};
}

}  // namespace

RayHit castRay(btCollisionWorld& world, Vec3 from, Vec3 to, const Filter& filter) {
  const btVector3 a = vec(from), b = vec(to);
  if (a == b) return {};
  RayWalk walk(filter, a, b);
  world.getBroadphase()->rayTest(a, b, walk);
  return walk.test.best;
}

RayHit castRayAgainst(const btCollisionObject& object, Vec3 from, Vec3 to) {
  const btVector3 a = vec(from), b = vec(to);
  if (a == b) return {};
  RayTest test{a, b, {}};
  test.objectTest(&object);
  return test.best;
}

CapsuleHit castCapsule(btCollisionWorld& world, const btCapsuleShape& capsule, Vec3 from, Vec3 to,
                       const Filter& filter, CapsuleCast cast) {
  if (from == to) return {};
  CapsuleTest test{capsule, from, to, cast};
  CapsuleWalk walk(filter, test);
  const btVector3 extent = capsuleExtent(capsule);
  if (glm::length(to - from) < 1) {
    // A short way (every walking or falling move): the box around all of it, which is cheaper
    // to look up than the way as a widened ray.
    visitBox(world, vec(glm::min(from, to)) - extent, vec(glm::max(from, to)) + extent, walk);
  } else {
    world.getBroadphase()->rayTest(vec(from), vec(to), walk, -extent, extent);
  }
  return test.best;
}

CapsuleHit castCapsule(std::span<const btCollisionObject* const> candidates,
                       const btCapsuleShape& capsule, Vec3 from, Vec3 to, CapsuleCast cast) {
  if (from == to) return {};
  CapsuleTest test{capsule, from, to, cast};
  // Candidates gathered for a whole move that this sweep's box does not reach are left out:
  // a neighbour beside the capsule for its lift or drop.
  const btVector3 extent = capsuleExtent(capsule);
  const btVector3 lo = vec(glm::min(from, to)) - extent;
  const btVector3 hi = vec(glm::max(from, to)) + extent;
  for (const btCollisionObject* object : candidates) {
    if (test.best.fraction == 0) break;
    const btBroadphaseProxy& box = *object->getBroadphaseHandle();
    if (!TestAabbAgainstAabb2(box.m_aabbMin, box.m_aabbMax, lo, hi)) continue;
    test.shapeTest(object, object->getCollisionShape(), object->getWorldTransform());
  }
  return test.best;
}

int gather(btCollisionWorld& world, Vec3 lo, Vec3 hi, const Filter& filter,
           std::span<const btCollisionObject*> out) {
  struct Gather {
    const Filter& filter;
    std::span<const btCollisionObject*> out;
    int count = 0;
    bool process(const btBroadphaseProxy* proxy) {
      auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (!filter.accepts(object)) return true;
      if (count == static_cast<int>(out.size())) {
        count = -1;
        return false;
      }
      out[static_cast<size_t>(count++)] = object;
      return true;
    }
  } walk{filter, out};
  visitBox(world, vec(lo), vec(hi), walk);
  return walk.count;
}

CapsuleHit castCapsuleAgainst(const btCollisionObject& object, const btTransform& pose,
                              const btCapsuleShape& capsule, Vec3 from, Vec3 to, CapsuleCast cast) {
  if (from == to) return {};
  CapsuleTest test{capsule, from, to, cast};
  test.shapeTest(&object, object.getCollisionShape(), pose);
  return test.best;
}

}  // namespace engine::bt
