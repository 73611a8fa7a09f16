#pragma once
// The body animator's rules as pure functions: what its per-frame steps decide from the
// controller's state, apart from the scene objects they act on.

#include <optional>

#include "engine/math/Math.h"

namespace Umbral::Player::BodyRules {

enum class Stance { Stand, Crouch, Prone };

// The movement direction in degrees (0 forward, +90 right), backward directions folded onto
// forward ones beyond the forward band widened by `widening` degrees.
float inputToAngle(float x, float y, float widening);
// The input's length up to 1, negative when moving backwards.
float inputMagnitude(float x, float y);
// The input's length up to 1.
float inputMagnitudeClamped(float x, float y);

// What the controllable body's offset eases towards; none keeps it where it is.
struct OffsetState {
  Stance stance = Stance::Stand;
  bool running = false;
  bool grounded = true;
  engine::Vec2 movement{0, 0};
  float speed = 0;          // m/s
  float startVelocity = 0;  // m/s from which the body counts as moving
};
struct Offsets {
  engine::Vec3 original, running, crouch, jump, prone, turn;
};
std::optional<engine::Vec3> offsetTarget(const OffsetState& state, const Offsets& offsets);
// The offset of a body that is not walked by the player (not controllable, or on a ladder).
engine::Vec3 stanceOffset(Stance stance, const Offsets& offsets);

// The locomotion playback speed: water, else running, else the stance's; prone keeps `last`.
struct SpeedChoice {
  bool inWater = false;
  bool running = false;
  Stance stance = Stance::Stand;
};
struct AnimationSpeeds {
  float walk = 1, crouch = 1, run = 1, water = 0.5f;
};
float animationSpeed(const SpeedChoice& choice, const AnimationSpeeds& speeds, float last);
// The "AnimationSpeed" parameter: the actual speed up to the stance's with `velocityBased`.
float animationSpeedParameter(float animationSpeed, float speed, bool velocityBased);

// The spine's yaw towards a point given in the body's local space, within `limits` (x low,
// y high).
float spineAngle(engine::Vec3 localPoint, engine::Vec2 limits);

// The angled body's regime for a spine angle: past the outer limits the body jumps round to
// bring the spine back inside, past the inner ones it follows the view, inside them it stays.
enum class AngledTurn { Jump, Follow, Stay };
AngledTurn angledTurn(float spineAngle, float minInner, float maxInner, float minOuter,
                      float maxOuter);
// The body's yaw after a jump: where it faces (`rootYaw` less the spine angle) turned towards
// the view by the outer band's excess over the inner one.
float jumpedBodyYaw(float rootYaw, float spineAngle, float maxOuter, float maxInner);

// The spine bend's fraction for a bone: `aimWeight` x (min + (max - min) x w), clamped to 0..1.
float spineBendFraction(float aimWeight, float weightMin, float weightMax, float w);

}  // namespace Umbral::Player::BodyRules
