#include "engine/physics/BulletQueries.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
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

// The segment through the broadphase: every object whose box it crosses, that the filter takes.
struct RayWalk : btBroadphaseRayCallback {
  const Filter& filter;
  RayTest test;

  RayWalk(const Filter& f, const btVector3& a, const btVector3& b) : filter(f), test{a, b, {}} {
    const btVector3 dir = (b - a).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(b - a);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (test.best.fraction == 0) return false;
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (filter.accepts(object)) test.objectTest(object);
    return true;
  }
};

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

}  // namespace engine::bt
