#include "engine/math/Math.h"

#include <algorithm>
#include <climits>

namespace engine {

namespace {

// Below this length a vector has no usable direction (metres, or unitless for directions).
constexpr float kMinLength = 1e-5f;
constexpr float kMinSqrLength = kMinLength * kMinLength;

// When cos(pitch) is below this, yaw and roll turn about the same axis and only their
// combination is defined. Snapping roll to 0 there moves a basis vector by about twice this
// (radians); above it, the double-precision entries still give yaw and roll exactly enough.
constexpr double kGimbalCosPitch = 1e-6;

// Quaternions whose dot product (the cosine of half the turn between them) is above this are
// blended linearly: the slerp weights divide by the sine of that half turn, nearly zero here.
constexpr float kSlerpLinearAbove = 0.9995f;

Quat normalizeOrIdentity(Quat q) {
  const float sqrLength = glm::dot(q, q);
  if (!(sqrLength > 0.0f)) return kIdentity;
  return q / std::sqrt(sqrLength);
}

// Shared by the Vec2 and Vec3 forms.
template <typename V>
V moveTowardsVector(V current, V target, float maxDelta) {
  const V toTarget = target - current;
  const float sqrDistance = glm::dot(toTarget, toTarget);
  if (sqrDistance == 0.0f || (maxDelta >= 0.0f && sqrDistance <= maxDelta * maxDelta)) {
    return target;
  }
  return current + toTarget * (maxDelta / std::sqrt(sqrDistance));
}

}  // namespace

// --- Scalars ---

float inverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return clamp01((v - a) / (b - a));
}

float repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  // In double, k * length and the subtraction are exact for any sensible float inputs, so the
  // only rounding left is the final one to float.
  const double l = length;
  const double wrapped = t - std::floor(t / l) * l;
  float result = static_cast<float>(wrapped);
  // A wrapped value a hair below `length` (e.g. t = -1e-8) rounds to `length` in float; it is
  // the same place as 0.
  if (result >= length || result < 0.0f) result = 0.0f;
  return result;
}

bool approximately(float a, float b) {
  if (a == b) return true;  // also equal infinities
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  const float largest = std::max({1.0f, std::fabs(a), std::fabs(b)});
  return std::fabs(a - b) <= 1e-6f * largest;
}

// --- Rounding ---

float roundToEven(float x) {
  // Every float this large is already an integer (and NaN/infinity pass through).
  if (!(std::fabs(x) < 8388608.0f)) return x;  // 2^23
  // floor ignores the rounding mode, and below 2^23 the subtraction and the +1 are exact, so
  // no step here depends on it.
  const float below = std::floor(x);
  const float fraction = x - below;
  float result = below;
  if (fraction > 0.5f || (fraction == 0.5f && std::fmod(below, 2.0f) != 0.0f)) {
    result = below + 1.0f;
  }
  // -0.4 and -0.5 round to -0, not +0.
  return result == 0.0f ? std::copysign(0.0f, x) : result;
}

int roundToEvenInt(float x) {
  if (std::isnan(x)) return 0;
  const float r = roundToEven(x);
  // Converting an out-of-range float to int is undefined; saturate instead.
  if (r >= 2147483648.0f) return INT_MAX;
  if (r < -2147483648.0f) return INT_MIN;
  return static_cast<int>(r);
}

// --- Move towards ---

float moveTowards(float current, float target, float maxDelta) {
  const float toTarget = target - current;
  if (std::fabs(toTarget) <= maxDelta) return target;
  if (toTarget == 0.0f) return current;  // no direction to move away in
  return current + (toTarget > 0.0f ? maxDelta : -maxDelta);
}

Vec2 moveTowards(Vec2 current, Vec2 target, float maxDelta) {
  return moveTowardsVector(current, target, maxDelta);
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
  return moveTowardsVector(current, target, maxDelta);
}

Rgba moveTowards(Rgba current, Rgba target, float maxDelta) {
  return Rgba{
      moveTowards(current.r, target.r, maxDelta), moveTowards(current.g, target.g, maxDelta),
      moveTowards(current.b, target.b, maxDelta), moveTowards(current.a, target.a, maxDelta)};
}

// --- Angles ---

float deltaAngle(float a, float b) {
  const float d = repeat(b - a, 360.0f);
  // (180, 360) maps to (-180, 0); exact, since d and 360 are within a factor of two.
  return d > 180.0f ? d - 360.0f : d;
}

float lerpAngle(float a, float b, float t) {
  return a + clamp01(t) * deltaAngle(a, b);
}

float moveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = deltaAngle(current, target);
  if (std::fabs(delta) <= maxDelta) return target;
  return moveTowards(current, current + delta, maxDelta);
}

// --- Smoothing ---

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Series approximation of e^-x, accurate for the small x of a frame step.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  const float originalTarget = target;
  const float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
  const float change = std::min(std::max(current - target, -maxChange), maxChange);
  target = current - change;

  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float result = target + (change + temp) * decay;

  // A large incoming velocity can carry the step past the target; stop on it instead.
  if ((originalTarget - current > 0.0f) == (result > originalTarget)) {
    result = originalTarget;
    velocity = 0.0f;
  }
  return result;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed) {
  target = current + deltaAngle(current, target);
  return smoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  const Vec3 originalTarget = target;
  const Vec3 change = clampMagnitude(current - target, maxSpeed * smoothTime);
  target = current - change;

  const Vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  Vec3 result = target + (change + temp) * decay;

  // Past the plane through the target, across the line of approach: stop on the target.
  if (glm::dot(originalTarget - current, result - originalTarget) > 0.0f) {
    result = originalTarget;
    velocity = Vec3{0, 0, 0};
  }
  return result;
}

Vec3 smoothDampEulerAngles(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime,
                           float deltaTime) {
  return Vec3{smoothDampAngle(current.x, target.x, velocity.x, smoothTime, deltaTime),
              smoothDampAngle(current.y, target.y, velocity.y, smoothTime, deltaTime),
              smoothDampAngle(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

// --- Rotations ---

Quat quatFromEuler(Vec3 degrees) {
  const Quat pitch = glm::angleAxis(degrees.x * kDegToRad, kRight);
  const Quat yaw = glm::angleAxis(degrees.y * kDegToRad, kUp);
  const Quat roll = glm::angleAxis(degrees.z * kDegToRad, kForward);
  return yaw * pitch * roll;
}

Vec3 eulerFromQuat(Quat q) {
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  const double sqrLength = w * w + x * x + y * y + z * z;
  if (!(sqrLength > 0.0)) return kZero3;
  // Scaling by 2 / |q|^2 (in double) rather than normalising the float quaternion first: near
  // pitch +-90 yaw and roll come from entries of size cos(pitch), and a float normalisation
  // error of 1e-7 there would turn into a large angle error.
  const double s = 2.0 / sqrLength;
  // Entries m[row][col] of the rotation matrix R = Ry(yaw) * Rx(pitch) * Rz(roll):
  //   m02 = sin(yaw) cos(pitch)   m12 = -sin(pitch)          m22 = cos(yaw) cos(pitch)
  //   m10 = cos(pitch) sin(roll)  m11 = cos(pitch) cos(roll)
  const double m02 = s * (x * z + w * y);
  const double m22 = 1.0 - s * (x * x + y * y);
  const double m12 = s * (y * z - w * x);
  const double m10 = s * (x * y + w * z);
  const double m11 = 1.0 - s * (x * x + z * z);

  const double cosPitch = std::hypot(m10, m11);
  // atan2 stays accurate near +-90 degrees, where asin(-m12) would not.
  const double pitch = std::atan2(-m12, cosPitch);
  double yaw = 0.0;
  double roll = 0.0;
  if (cosPitch > kGimbalCosPitch) {
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    // Gimbal lock: with roll 0, m00 = cos(yaw) and m20 = -sin(yaw).
    const double m00 = 1.0 - s * (y * y + z * z);
    const double m20 = s * (x * z - w * y);
    yaw = std::atan2(-m20, m00);
  }
  const double toDegrees = 180.0 / std::numbers::pi;
  return Vec3{repeat(static_cast<float>(pitch * toDegrees), 360.0f),
              repeat(static_cast<float>(yaw * toDegrees), 360.0f),
              repeat(static_cast<float>(roll * toDegrees), 360.0f)};
}

Quat angleAxis(float degrees, Vec3 axis) {
  const float length = glm::length(axis);
  if (length < kMinLength) return kIdentity;
  return glm::angleAxis(degrees * kDegToRad, axis / length);
}

float angleBetween(Vec3 from, Vec3 to) {
  if (glm::dot(from, from) < kMinSqrLength || glm::dot(to, to) < kMinSqrLength) return 0.0f;
  // atan2 of |cross| and dot needs no normalising and, unlike acos of the dot, keeps its
  // precision for nearly parallel and nearly opposite vectors.
  return std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)) * kRadToDeg;
}

float signedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  const float angle = angleBetween(from, to);
  return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

float angleBetween(Quat a, Quat b) {
  const Quat between = glm::conjugate(a) * b;
  const float sinHalf = glm::length(Vec3{between.x, between.y, between.z});
  // |w| picks the shorter of q and -q, which are the same rotation.
  return 2.0f * std::atan2(sinHalf, std::fabs(between.w)) * kRadToDeg;
}

Quat slerp(Quat a, Quat b, float t) {
  return slerpUnclamped(a, b, clamp01(t));
}

Quat slerpUnclamped(Quat a, Quat b, float t) {
  a = normalizeOrIdentity(a);
  b = normalizeOrIdentity(b);
  float cosHalf = glm::dot(a, b);
  if (cosHalf < 0.0f) {  // q and -q are the same rotation; take the shorter way
    b = -b;
    cosHalf = -cosHalf;
  }
  if (cosHalf > kSlerpLinearAbove) {
    return normalizeOrIdentity(a * (1.0f - t) + b * t);
  }
  const float half = std::acos(cosHalf);
  const float sinHalf = std::sin(half);
  const float wa = std::sin((1.0f - t) * half) / sinHalf;
  const float wb = std::sin(t * half) / sinHalf;
  return normalizeOrIdentity(a * wa + b * wb);
}

Quat nlerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  a = normalizeOrIdentity(a);
  b = normalizeOrIdentity(b);
  if (glm::dot(a, b) < 0.0f) b = -b;
  return normalizeOrIdentity(a * (1.0f - t) + b * t);
}

Quat lookRotation(Vec3 forward, Vec3 up) {
  const Vec3 f = normalizeSafe(forward);
  if (f == kZero3) return kIdentity;
  const Vec3 side = glm::cross(up, f);
  const float sideLength = glm::length(side);
  if (sideLength < kMinLength) return fromToRotation(kForward, f);
  const Vec3 right = side / sideLength;
  const Vec3 trueUp = glm::cross(f, right);
  // Columns are where +x, +y and +z end up.
  return normalizeOrIdentity(glm::quat_cast(glm::mat3{right, trueUp, f}));
}

Quat fromToRotation(Vec3 from, Vec3 to) {
  const Vec3 f = normalizeSafe(from);
  const Vec3 t = normalizeSafe(to);
  if (f == kZero3 || t == kZero3) return kIdentity;
  const Vec3 c = glm::cross(f, t);
  const float sinAngle = glm::length(c);
  const float cosAngle = glm::dot(f, t);
  // The cross product fixes the axis; atan2 keeps the angle accurate close to 0 and 180, where
  // the usual (1 + cos, cross) shortcut loses it in 1 + cos.
  if (sinAngle < 1e-6f) {
    if (cosAngle > 0.0f) return kIdentity;
    // Opposite: half a turn about any axis square to `from`.
    Vec3 axis = glm::cross(f, kRight);
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(f, kUp);
    axis = glm::normalize(axis);
    return Quat{0.0f, axis.x, axis.y, axis.z};
  }
  return glm::angleAxis(std::atan2(sinAngle, cosAngle), c / sinAngle);
}

// --- Vectors ---

Vec3 normalizeSafe(Vec3 v) {
  const float length = glm::length(v);
  if (length < kMinLength) return kZero3;
  return v / length;
}

Vec3 clampMagnitude(Vec3 v, float maxLength) {
  maxLength = std::max(0.0f, maxLength);
  const float sqrLength = glm::dot(v, v);
  if (sqrLength <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sqrLength));
}

Vec3 project(Vec3 v, Vec3 onNormal) {
  const float sqrLength = glm::dot(onNormal, onNormal);
  if (sqrLength < kMinSqrLength) return kZero3;
  return onNormal * (glm::dot(v, onNormal) / sqrLength);
}

Vec3 projectOnPlane(Vec3 v, Vec3 normal) {
  return v - project(v, normal);
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
  t = clamp01(t);
  return Vec3{std::lerp(a.x, b.x, t), std::lerp(a.y, b.y, t), std::lerp(a.z, b.z, t)};
}

Vec3 clamp(Vec3 v, float min, float max) {
  // Not std::clamp: that is undefined when min > max; this order is defined for any bounds.
  auto one = [min, max](float value) { return value < min ? min : (value > max ? max : value); };
  return Vec3{one(v.x), one(v.y), one(v.z)};
}

// --- Matrices ---

Mat4 trs(Vec3 position, Quat rotation, Vec3 scale) {
  const glm::mat3 r = glm::mat3_cast(normalizeOrIdentity(rotation));
  Mat4 m{1.0f};
  m[0] = Vec4{r[0] * scale.x, 0.0f};
  m[1] = Vec4{r[1] * scale.y, 0.0f};
  m[2] = Vec4{r[2] * scale.z, 0.0f};
  m[3] = Vec4{position, 1.0f};
  return m;
}

std::array<float, 8> triangleListKey(const std::vector<Vec3>& vertices, size_t indexCount) {
  const Vec3 first = vertices.empty() ? Vec3{} : vertices.front();
  const Vec3 last = vertices.empty() ? Vec3{} : vertices.back();
  return {static_cast<float>(vertices.size()),
          static_cast<float>(indexCount),
          first.x,
          first.y,
          first.z,
          last.x,
          last.y,
          last.z};
}

}  // namespace engine
