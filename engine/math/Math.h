#pragma once
// Math helpers for the engine and the game.
//
// Units: metres, seconds, and DEGREES at every function boundary (radians only inside).
// Frame: x right, y up, z forward (left-handed). A positive turn about +y moves +z towards +x;
// a positive turn about +x tips forward (0,0,1) down to (0,-sin,cos).
// Euler angles are (x = pitch, y = yaw, z = roll), applied roll first, then pitch, then yaw.

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Types and constants
// ---------------------------------------------------------------------------------------------

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// A colour with straight (not premultiplied) alpha; channels are normally 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Rgba() = default;
  constexpr Rgba(float red, float green, float blue, float alpha = 1.0f)
      : r(red), g(green), b(blue), a(alpha) {}

  constexpr Vec4 toVec4() const { return Vec4{r, g, b, a}; }
  static constexpr Rgba fromVec4(Vec4 v) { return Rgba{v.x, v.y, v.z, v.w}; }

  friend constexpr bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kDown{0, -1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kBack{0, 0, -1};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kLeft{-1, 0, 0};
inline constexpr Vec3 kZero3{0, 0, 0};
inline constexpr Vec3 kOne3{1, 1, 1};

inline constexpr Quat kIdentity{1, 0, 0, 0};  // (w, x, y, z)

// ---------------------------------------------------------------------------------------------
// Scalars
// ---------------------------------------------------------------------------------------------

// `t` limited to 0..1.
constexpr float clamp01(float t) {
  return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// From `a` (t = 0) to `b` (t = 1); t is clamped to 0..1, and t = 1 gives exactly `b`.
inline float lerp(float a, float b, float t) {
  return std::lerp(a, b, clamp01(t));
}
// As lerp, but t outside 0..1 extrapolates.
inline float lerpUnclamped(float a, float b, float t) {
  return std::lerp(a, b, t);
}
// Where `v` lies between `a` and `b` as 0..1 (clamped); 0 when a == b.
float inverseLerp(float a, float b, float v);

// `t` wrapped into [0, length): t - floor(t / length) * length. 0 when length <= 0.
float repeat(float t, float length);

// True when a and b differ by at most 1e-6, or by 1e-6 of the larger magnitude above 1.
bool approximately(float a, float b);

// ---------------------------------------------------------------------------------------------
// Rounding
// ---------------------------------------------------------------------------------------------

// Nearest integer, ties to the even neighbour (2.5 -> 2, 3.5 -> 4, -0.5 -> -0), whatever the
// current floating-point rounding mode is.
float roundToEven(float x);
// roundToEven as an int; values beyond the int range saturate, NaN gives 0.
int roundToEvenInt(float x);

// ---------------------------------------------------------------------------------------------
// Move towards (a step of at most maxDelta that never passes the target)
// A negative maxDelta moves away from the target instead, without limit.
// ---------------------------------------------------------------------------------------------

float moveTowards(float current, float target, float maxDelta);
// By straight-line distance: `target` once within maxDelta metres.
Vec2 moveTowards(Vec2 current, Vec2 target, float maxDelta);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
// Each of r, g, b and a moves separately by at most maxDelta.
Rgba moveTowards(Rgba current, Rgba target, float maxDelta);

// ---------------------------------------------------------------------------------------------
// Angles (degrees)
// ---------------------------------------------------------------------------------------------

// Shortest signed turn from a to b, in (-180, 180]; inputs may be any size (720, -1000).
float deltaAngle(float a, float b);
// a + clamp01(t) * deltaAngle(a, b); the result is not wrapped (350 -> 10 passes 360).
float lerpAngle(float a, float b, float t);
// Steps by at most maxDelta degrees the short way round; returns `target` itself once within
// reach. Intermediate results are not wrapped.
float moveTowardsAngle(float current, float target, float maxDelta);

// ---------------------------------------------------------------------------------------------
// Critically damped smoothing
// `velocity` (units per second) is carried between calls by the caller. smoothTime is roughly
// the seconds to reach the target (at least 0.0001); deltaTime in seconds. The result never
// overshoots the target. deltaTime <= 0 returns `current` and leaves `velocity` alone.
// ---------------------------------------------------------------------------------------------

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kInfinity);
// Degrees; heads for the nearest equivalent of `target`, so the result may leave 0..360.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed = kInfinity);
// maxSpeed limits the speed along the straight line, not each component.
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = kInfinity);
// Each component by smoothDampAngle with its own velocity component; no speed limit.
Vec3 smoothDampEulerAngles(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime,
                           float deltaTime);

// ---------------------------------------------------------------------------------------------
// Rotations
// ---------------------------------------------------------------------------------------------

// Euler degrees (pitch x, yaw y, roll z) applied roll first, then pitch, then yaw.
Quat quatFromEuler(Vec3 degrees);
// Inverse of quatFromEuler; each component in [0, 360). Pitch in [0, 90] or [270, 360).
// At pitch +-90 the turn is all yaw and roll is 0.
Vec3 eulerFromQuat(Quat q);
// `degrees` about `axis` (need not be unit length); a zero axis gives kIdentity.
Quat angleAxis(float degrees, Vec3 axis);
// Unsigned angle between two directions in [0, 180] degrees; 0 when either is (nearly) zero.
float angleBetween(Vec3 from, Vec3 to);
// angleBetween, signed as angleAxis about `axis` would need to turn from towards to
// (forward -> right about kUp is +90). In [-180, 180].
float signedAngle(Vec3 from, Vec3 to, Vec3 axis);
// Size of the rotation that takes a to b, in [0, 180] degrees.
float angleBetween(Quat a, Quat b);
// Constant angular speed from a to b the short way round; t clamped to 0..1; unit result.
Quat slerp(Quat a, Quat b, float t);
// As slerp, but t outside 0..1 keeps turning past a or b.
Quat slerpUnclamped(Quat a, Quat b, float t);
// Normalised straight-line blend the short way round; t clamped to 0..1. Cheaper than slerp,
// but the angular speed is not constant.
Quat nlerp(Quat a, Quat b, float t);
// Rotation whose +z points along `forward` and whose +y is as close to `up` as possible.
// Zero forward gives kIdentity; an `up` parallel to forward gives the smallest turn from +z.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);
// Smallest rotation turning direction `from` onto direction `to`; kIdentity if either is zero.
Quat fromToRotation(Vec3 from, Vec3 to);
inline Quat inverse(Quat q) {
  return glm::inverse(q);
}
inline Vec3 rotate(Quat q, Vec3 v) {
  return q * v;
}

// ---------------------------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------------------------

inline float magnitude(Vec3 v) {
  return glm::length(v);
}
inline float sqrMagnitude(Vec3 v) {
  return glm::dot(v, v);
}
inline float distance(Vec3 a, Vec3 b) {
  return glm::length(b - a);
}
// Unit vector along v, or zero when v is shorter than 1e-5.
Vec3 normalizeSafe(Vec3 v);
// v shortened to at most maxLength (treated as 0 when negative); direction kept.
Vec3 clampMagnitude(Vec3 v, float maxLength);
// The part of v along onNormal (any length); zero for a (nearly) zero onNormal.
Vec3 project(Vec3 v, Vec3 onNormal);
// v with its part along `normal` removed; v itself for a (nearly) zero normal.
Vec3 projectOnPlane(Vec3 v, Vec3 normal);
// Component-wise lerp with t clamped to 0..1.
Vec3 lerp(Vec3 a, Vec3 b, float t);
// Component-wise product.
inline Vec3 scale(Vec3 a, Vec3 b) {
  return a * b;
}
// Each component below min becomes min, else above max becomes max.
Vec3 clamp(Vec3 v, float min, float max);

// ---------------------------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------------------------

// Local-to-parent matrix: scale first, then rotate, then translate (column vectors).
Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);

// ---------------------------------------------------------------------------------------------
// Triangle lists
// ---------------------------------------------------------------------------------------------

// A cheap fingerprint of a triangle list, for telling when shapes built from one are stale: the
// two sizes and the first and last vertex. Edits that keep those are missed; lists come from
// scene data and are not changed while in use.
std::array<float, 8> triangleListKey(const std::vector<Vec3>& vertices, size_t indexCount);

}  // namespace engine
