#include "camera/BodyRules.h"

#include <algorithm>
#include <cmath>

namespace Umbral::Player::BodyRules {

using engine::Vec3;

float inputToAngle(float x, float y, float widening) {
  float a = std::atan2(x, y) * engine::kRadToDeg;
  if (a < -90 - widening)
    a += 180 + widening;
  else if (a > 90 + widening)
    a -= 180 + widening;
  return a;
}

float inputMagnitude(float x, float y) {
  const float m = inputMagnitudeClamped(x, y);
  return y < -0.01f ? -m : m;
}

float inputMagnitudeClamped(float x, float y) {
  return std::min(std::sqrt(x * x + y * y), 1.0f);
}

std::optional<Vec3> offsetTarget(const OffsetState& s, const Offsets& o) {
  const bool moving = s.speed >= s.startVelocity;
  if (s.stance == Stance::Stand && s.running && s.movement.y > 0.1f)
    return moving ? std::optional<Vec3>(o.running) : std::nullopt;
  if (!s.grounded) return o.jump;
  if (s.stance == Stance::Prone) return o.prone;
  if (s.stance == Stance::Crouch) return o.crouch;
  if (s.movement.x > 0.1f || s.movement.x < -0.1f)
    return moving ? std::optional<Vec3>(o.turn) : std::nullopt;
  return o.original;
}

Vec3 stanceOffset(Stance stance, const Offsets& o) {
  switch (stance) {
    case Stance::Crouch:
      return o.crouch;
    case Stance::Prone:
      return o.prone;
    case Stance::Stand:
      break;
  }
  return o.original;
}

float animationSpeed(const SpeedChoice& c, const AnimationSpeeds& s, float last) {
  if (c.inWater) return s.water;
  if (c.running) return s.run;
  if (c.stance == Stance::Crouch) return s.crouch;
  if (c.stance == Stance::Stand) return s.walk;
  return last;
}

float animationSpeedParameter(float animationSpeed, float speed, bool velocityBased) {
  // The upper bound first: a negative stance speed gives 0 rather than an inverted range.
  return velocityBased ? std::max(std::min(speed, animationSpeed), 0.0f) : animationSpeed;
}

float spineAngle(Vec3 p, engine::Vec2 limits) {
  const float a = std::atan2(p.x, p.z) * engine::kRadToDeg;
  return std::max(std::min(a, limits.y), limits.x);
}

AngledTurn angledTurn(float spine, float minInner, float maxInner, float minOuter, float maxOuter) {
  if (spine <= minOuter || spine >= maxOuter) return AngledTurn::Jump;
  if (spine <= minInner || spine >= maxInner) return AngledTurn::Follow;
  return AngledTurn::Stay;
}

float jumpedBodyYaw(float rootYaw, float spine, float maxOuter, float maxInner) {
  // rootYaw - spine is where the body faces now; the jump turns it by the excess towards the
  // view (the camera is to the body's right when the spine angle is positive), so the spine
  // comes back inside the outer limits. Turning it away instead left the spine past them, and
  // the body kept jumping away from the view.
  const float excess = std::abs(maxOuter - maxInner);
  return spine > 0 ? rootYaw - spine + excess : rootYaw - spine - excess;
}

float spineBendFraction(float aimWeight, float weightMin, float weightMax, float w) {
  return std::clamp(aimWeight * (weightMin + (weightMax - weightMin) * w), 0.0f, 1.0f);
}

}  // namespace Umbral::Player::BodyRules
