#pragma once
// Conversions between the engine's math types and Bullet's. Internal to the physics layer.

#include <btBulletDynamicsCommon.h>

#include "engine/math/Math.h"

namespace engine::bt {

inline btVector3 vec(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 vec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion quat(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat quat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform pose(Vec3 position, Quat rotation) {
  return btTransform(quat(rotation), vec(position));
}

}  // namespace engine::bt
