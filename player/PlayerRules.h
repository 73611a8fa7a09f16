#pragma once
// The rules the player controller applies each frame, as pure functions of values and
// settings: no scene, no physics, no clock. The controller's steps gather their inputs, call
// these and store the results; tests check the rules by tables.
//
// Contents: requests from keys; running and ground speed; ground direction; slopes, slides
// and the run-out; contacts (ricochet, pushes); stance changes and the stance shape; the jump,
// fall tracking and landings; air control and flight; the head bob; stamina; ladders and the
// water's foam.

#include <algorithm>
#include <cmath>

#include "engine/math/Math.h"
#include "engine/physics/CharacterControl.h"
#include "player/PlayerController.h"

namespace PlayerRules {

using Stance = PlayerController::CharacterState;

// A stance that makes the player taller, and the crouch toggle either way, needs more free
// space than this above the capsule's bottom (m).
inline constexpr float kStandingRoom = 1.6f;

// --- Requests from keys ---

// The run request after the stamina gate: with stamina on, a run starts only with some
// stamina left, and a released key ends it unless stamina has gone below zero.
bool runRequest(bool key, bool runPressed, bool staminaEnabled, float stamina);

// This frame's one-frame stance requests; `proneTimeStart` carries a prone press into the next
// frame, which then asks to crouch (when `consoleToProneTime` > 0).
struct StanceRequests {
  bool crouch = false;
  bool prone = false;
  bool proneTimeStart = false;
};
StanceRequests stanceRequests(bool crouchKeyDown, bool proneKeyDown, bool proneTimeStart,
                              float consoleToProneTime);

// --- Running and ground speed ---

// Running needs the standing stance out of water, control, the run request, forward input
// above half deflection and no zoom.
bool isRunning(Stance stance, bool inWater, bool controllable, bool runPressed, float inputY,
               bool zoom);

// The ground speed after this frame (m/s): it rises gradually into a run, falls back to a
// walk at once.
float groundSpeed(Stance stance, bool zoom, bool inWater, bool running, float speed,
                  const PlayerController::BasicSettings& settings, float dt);

// The velocity of a grounded frame (m/s): the input in the player's frame, held against the
// ground by a constant downward part of `antiBumpFactor` x speed.
engine::Vec3 groundDirection(engine::Quat rotation, engine::Vec2 input, float antiBumpFactor,
                             float speed);

// --- Slopes and slides ---

// What the slope test found: the ground normal, and whether the player slides on it.
struct Slope {
  engine::Vec3 normal{0, 0, 0};
  bool slides = false;
};
// The slope under the player from the last recorded contact and the short ray down. A ray
// that finds another object than the contact cancels the slide; a ray that finds nothing
// leaves the contact's normal. `hasContact` false (no contact yet) finds no slope. Slopes
// exactly at `limit` degrees do not slide.
Slope slopeFrom(bool hasContact, engine::Vec3 contactNormal, bool rayHit, bool rayOnContact,
                engine::Vec3 rayNormal, float limit);

// The velocity of a sliding frame (m/s), before gravity: at least 1 m/s, gaining speed while
// not moving up, pushed downhill harder on steeper slopes, steered sideways by `inputX`, and
// never faster than `maxSlideSpeed`.
engine::Vec3 slideVelocity(engine::Vec3 moveDirection, engine::Vec3 slopeNormal, float inputX,
                           const PlayerController::SlidingSettings& settings, float dt);

// After a slide the leftover velocity runs out in a straight line while it is faster than
// `maxAdditionalFriction`.
bool runningOut(engine::Vec3 slideDirection, const PlayerController::SlidingSettings& settings);
engine::Vec3 runOutVelocity(engine::Vec3 slideDirection,
                            const PlayerController::SlidingSettings& settings, float dt);

// --- Contacts ---

// Walls, overhangs and ceilings met in the air deflect the velocity.
bool ricochets(engine::Vec3 normal, bool grounded, bool enabled);
// The deflected velocity: reflected about the wall, the horizontal part scaled by how
// glancing the hit was (at least `cap`); the vertical part unchanged.
engine::Vec3 ricochet(engine::Vec3 moveDirection, engine::Vec3 normal, float cap);

// Loose bodies are pushed, horizontally, unless the player only stands on them.
bool pushes(int collisionFlags, bool hasBody, bool kinematic);
engine::Vec3 pushVelocity(engine::Vec3 moveDirection, float pushSpeed);

// --- Stance ---

// The stance a crouch or a prone request asks for, and whether it needs standing room.
struct StanceChange {
  Stance to = Stance::Stand;
  bool needsRoom = true;
};
StanceChange crouchRequest(Stance from);
StanceChange proneRequest(Stance from);

// What a stance makes of the capsule, the camera holder and the hard-landing threshold.
struct StanceShape {
  float height = 0;        // m, the capsule's
  engine::Vec3 center;     // the capsule's, relative to the player object
  float cameraHeight = 0;  // m, the camera holder's local height
  float fallDamageThreshold = 0;
};
StanceShape stanceShape(Stance stance, const PlayerController::ControllerAdjustments& shapes,
                        const PlayerController::ControllerSettings& settings);

// --- Jumping, falling and landing ---

// What the jump key does in a ground step: nothing, a jump from standing, or (crouched or
// prone) standing up, which needs room and jumps in a later ground step.
enum class JumpAction { None, Jump, StandUp };
JumpAction jumpAction(bool controllable, bool jumpPressed, bool onLadder, Stance stance);

// The take-off speed (m/s) that peaks `height` above the take-off point under `gravity`
// (negative, m/s²): v² = 2 x height x |g|. No upward pull, or no height, gives no jump rather
// than the square root of a negative number.
float jumpSpeed(float height, float gravity);

// The height a fall is measured from, in an airborne frame at height `y`: the first airborne
// frame starts the fall where it is, and while the player still rises the top moves with it.
float fallStart(bool wasFalling, float highestPoint, float y, float lastY);

// The reaction to a landing after a fall of `fallDistance`: hard above the stance's
// threshold, soft between the shortest reacting fall and the threshold (both ends excluded).
enum class Landing { None, Soft, Hard };
Landing landing(float fallDistance, float threshold, float minFallDistance);

// The view's kick on landing: a pitch of 7 (soft) or 12 (hard) degrees with a small turn of
// `turn` degrees about y, risen to over `time` seconds.
struct Kick {
  engine::Vec3 offset{0, 0, 0};  // Euler degrees
  float time = 0;                // s
};
Kick landingKick(Landing landing, float turn);
// The turn is drawn from -range..range degrees: 1 for a soft landing, 2 for a hard one.
float kickTurnRange(Landing landing);
// Whether the landing plays the landing steps: a soft one does, a hard one unless prone.
bool landingSteps(Landing landing, Stance stance);

// --- Air control and flight ---

// With air control the input steers in the air at the last ground speed, in the player's
// frame; the vertical velocity goes through the same rotation.
engine::Vec3 airVelocity(engine::Quat rotation, engine::Vec3 moveDirection, float inputX,
                         float inputY, float speed);

// One frame of flight: the steering follows the input (and keeps its value while the input
// is 0), its vertical part settles into a slow sink, and the velocity eases towards twice
// the steering turned into the player's frame.
struct Flight {
  engine::Vec3 modifier{0, 0, 0};   // the smoothed steering, flyModifier
  engine::Vec3 direction{0, 0, 0};  // the target velocity, flyDirection (m/s)
  engine::Vec3 velocity{0, 0, 0};   // moveDirection after the step (m/s)
};
Flight flightStep(engine::Vec3 modifier, float inputX, float inputY, engine::Quat rotation,
                  engine::Vec3 moveDirection, float dt);

// After each move with flight enabled: off the ground the player flies, touching it ends the
// flight and its target velocity.
struct FlightSwitch {
  bool flyControl = false;
  engine::Vec3 flyDirection{0, 0, 0};
};
FlightSwitch flightSwitch(bool grounded, engine::Vec3 flyDirection);

// --- Head bob ---

// Which bob clips play: arms and camera clips by kind. `Keep` leaves both as they are.
enum class Bob { Keep, Idle, Breath, Walk, Run };
// On the ground, first match wins: held steady, running faster than a walk, walking faster
// than a crouch, slower than a crouch. Running slower than a walk, or moving at exactly the
// crouch speed, keeps the previous clips.
Bob groundBob(bool steadyArms, bool running, float speed, float walkSpeed, float crouchSpeed);

// --- Stamina ---

struct Stamina {
  float stamina = 0;
  float regenWait = 0;  // s before regeneration may start
  bool runPressed = false;
};
// One frame of stamina: running on land drains it, restarts the wait and, once it is used up,
// ends the run request; otherwise the wait counts down (and on, below 0, while regeneration is
// off), then stamina refills towards the maximum.
Stamina staminaStep(bool running, bool inWater, bool runPressed, float stamina, float regenWait,
                    const PlayerController::PlayerStamina& settings, float dt);
// A jump from standing costs its exhaustion (in water the water's), never below 0, and
// restarts the wait; it happens whatever is left.
Stamina jumpCost(bool inWater, float stamina, const PlayerController::PlayerStamina& settings);
// Stamina added by RestoreStamina: hundredths of the argument, up to the maximum.
float restoredStamina(float stamina, float amount, float maxStamina);

// --- Ladders and water ---

// Climbing: up, down or still by the forward input, which must pass a tenth either way.
int climbDirection(float inputY);

// What the water's foam does this frame: it stops and goes when the player leaves the water
// or reaches a ladder, emits while the player moves, and stops emitting while it is still.
enum class Foam { Keep, Remove, Play, Stop };
Foam foamStep(bool inWater, bool ladderReady, float speed, bool playing);

// ---------------------------------------------------------------------------------------------
// Definitions: inline, since the controller calls each of them every frame.
// ---------------------------------------------------------------------------------------------

using engine::Vec3;

inline bool runRequest(bool key, bool runPressed, bool staminaEnabled, float stamina) {
  if (!staminaEnabled) return key;
  if (key) return runPressed || stamina > 0;
  return stamina >= 0 ? false : runPressed;
}

inline StanceRequests stanceRequests(bool crouchKeyDown, bool proneKeyDown, bool proneTimeStart,
                                     float consoleToProneTime) {
  if (crouchKeyDown) return {.crouch = true, .prone = false, .proneTimeStart = false};
  if (proneKeyDown) return {.crouch = false, .prone = true, .proneTimeStart = true};
  if (proneTimeStart && consoleToProneTime > 0)
    return {.crouch = true, .prone = false, .proneTimeStart = false};
  return {.crouch = false, .prone = false, .proneTimeStart = proneTimeStart};
}

inline bool isRunning(Stance stance, bool inWater, bool controllable, bool runPressed, float inputY,
                      bool zoom) {
  return stance == Stance::Stand && !inWater && controllable && runPressed && inputY > 0.5f &&
         !zoom;
}

inline float groundSpeed(Stance stance, bool zoom, bool inWater, bool running, float speed,
                         const PlayerController::BasicSettings& s, float dt) {
  switch (stance) {
    case Stance::Prone:
      return s.proneSpeed;
    case Stance::Crouch:
      return s.crouchSpeed;
    case Stance::Stand:
      break;
  }
  if (zoom) return s.crouchSpeed;
  if (inWater) return s.inWaterSpeed;
  if (running) return engine::moveTowards(speed, s.runSpeed, s.runTransitionSpeed * dt);
  return s.walkSpeed;
}

inline Vec3 groundDirection(engine::Quat rotation, engine::Vec2 input, float antiBumpFactor,
                            float speed) {
  return engine::rotate(rotation, Vec3{input.x, -antiBumpFactor, input.y}) * speed;
}

inline Slope slopeFrom(bool hasContact, Vec3 contactNormal, bool rayHit, bool rayOnContact,
                       Vec3 rayNormal, float limit) {
  if (!hasContact || (rayHit && !rayOnContact)) return {};
  const Vec3 normal = rayHit ? rayNormal : contactNormal;
  return {.normal = normal, .slides = engine::angleBetween(normal, engine::kUp) > limit};
}

inline Vec3 slideVelocity(Vec3 moveDirection, Vec3 n, float inputX,
                          const PlayerController::SlidingSettings& s, float dt) {
  float speed = std::clamp(glm::length(moveDirection), 1.0f, s.maxSlideSpeed);
  if (moveDirection.y < 0.1f)
    speed = engine::moveTowards(speed, s.maxSlideSpeed, s.slideSpeedIncrease * dt);
  Vec3 v = moveDirection;
  v.x += s.slideFriction * (1 - n.y) * n.x;
  v.z += s.slideFriction * (1 - n.y) * n.z;
  // The sideways input steers along world z, as designers have tuned it.
  if (s.slideControl) v.z += inputX * s.slideControlMultiplier;
  const float length = glm::length(v);
  return length > 0.00001f ? v / length * speed : Vec3{0, 0, 0};
}

inline bool runningOut(Vec3 slideDirection, const PlayerController::SlidingSettings& s) {
  return glm::length(slideDirection) > s.maxAdditionalFriction;
}

inline Vec3 runOutVelocity(Vec3 slideDirection, const PlayerController::SlidingSettings& s,
                           float dt) {
  return engine::moveTowards(slideDirection, Vec3{0, 0, 0}, s.additionalFrictionSpeed * dt);
}

inline bool ricochets(Vec3 normal, bool grounded, bool enabled) {
  return normal.y < 0.1f && !grounded && enabled;
}

inline Vec3 ricochet(Vec3 v, Vec3 normal, float cap) {
  Vec3 h{v.x, 0, v.z};
  const float length = glm::length(h);
  h = length > 0.00001f ? h / length : Vec3{0, 0, 0};
  const float factor = std::max(cap, 1 + glm::dot(h, normal));
  const Vec3 r = v - 2 * glm::dot(v, normal) * normal;
  return {factor * r.x, v.y, factor * r.z};
}

inline bool pushes(int collisionFlags, bool hasBody, bool kinematic) {
  return hasBody && !kinematic && collisionFlags != engine::kCollidedBelow;
}

inline Vec3 pushVelocity(Vec3 moveDirection, float pushSpeed) {
  return {moveDirection.x * pushSpeed, 0, moveDirection.z * pushSpeed};
}

inline StanceChange crouchRequest(Stance from) {
  return {.to = from == Stance::Crouch ? Stance::Stand : Stance::Crouch, .needsRoom = true};
}

inline StanceChange proneRequest(Stance from) {
  if (from != Stance::Prone) return {.to = Stance::Prone, .needsRoom = false};
  return {.to = Stance::Stand, .needsRoom = true};
}

inline StanceShape stanceShape(Stance stance, const PlayerController::ControllerAdjustments& a,
                               const PlayerController::ControllerSettings& s) {
  switch (stance) {
    case Stance::Crouch:
      return {a.crouchHeight, a.crouchCenter, a.camCrouchHeight, s.crouchFallTreshold};
    case Stance::Prone:
      return {a.proneHeight, a.proneCenter, a.camProneHeight, s.crouchFallTreshold};
    case Stance::Stand:
      break;
  }
  return {a.normalHeight, a.normalCenter, a.camNormalHeight, s.standFallTreshold};
}

inline JumpAction jumpAction(bool controllable, bool jumpPressed, bool onLadder, Stance stance) {
  if (!controllable || !jumpPressed || onLadder) return JumpAction::None;
  return stance == Stance::Stand ? JumpAction::Jump : JumpAction::StandUp;
}

inline float jumpSpeed(float height, float gravity) {
  const float squared = height * -2 * gravity;
  return squared > 0 ? std::sqrt(squared) : 0.0f;
}

inline float fallStart(bool wasFalling, float highestPoint, float y, float lastY) {
  if (!wasFalling || y > lastY) return y;
  return highestPoint;
}

inline Landing landing(float fallDistance, float threshold, float minFallDistance) {
  if (fallDistance > threshold) return Landing::Hard;
  if (fallDistance < threshold && fallDistance > minFallDistance) return Landing::Soft;
  return Landing::None;
}

inline Kick landingKick(Landing landing, float turn) {
  switch (landing) {
    case Landing::Soft:
      return {{7, turn, 0}, 0.15f};
    case Landing::Hard:
      return {{12, turn, 0}, 0.1f};
    case Landing::None:
      break;
  }
  return {};
}

inline float kickTurnRange(Landing landing) {
  return landing == Landing::Hard ? 2.0f : 1.0f;
}

inline bool landingSteps(Landing landing, Stance stance) {
  return landing == Landing::Soft || (landing == Landing::Hard && stance != Stance::Prone);
}

inline Vec3 airVelocity(engine::Quat rotation, Vec3 moveDirection, float inputX, float inputY,
                        float speed) {
  return engine::rotate(rotation, Vec3{inputX * speed, moveDirection.y, inputY * speed});
}

inline Flight flightStep(Vec3 modifier, float inputX, float inputY, engine::Quat rotation,
                         Vec3 moveDirection, float dt) {
  const float t = engine::clamp01(1.5f * dt);
  Vec3 m = modifier;
  if (inputX != 0) m.x += (inputX - m.x) * t;
  if (inputY != 0) m.z += (inputY - m.z) * t;
  // A pull up, then a pull down from where that left it: a slow sink of -t / (2 - t).
  m.y += (1 - m.y) * t;
  m.y += (-1 - m.y) * t;
  const Vec3 direction = engine::rotate(rotation, 2.0f * m);
  const float u = engine::clamp01(5 * dt);
  return {m, direction, moveDirection + (direction - moveDirection) * u};
}

inline FlightSwitch flightSwitch(bool grounded, Vec3 flyDirection) {
  if (grounded) return {.flyControl = false, .flyDirection = {0, 0, 0}};
  return {.flyControl = true, .flyDirection = flyDirection};
}

inline Bob groundBob(bool steadyArms, bool running, float speed, float walkSpeed,
                     float crouchSpeed) {
  if (steadyArms) return Bob::Idle;
  if (running && speed > walkSpeed) return Bob::Run;
  if (!running && speed > crouchSpeed) return Bob::Walk;
  if (speed < crouchSpeed) return Bob::Breath;
  return Bob::Keep;
}

inline Stamina staminaStep(bool running, bool inWater, bool runPressed, float stamina,
                           float regenWait, const PlayerController::PlayerStamina& s, float dt) {
  if (!running || inWater) {
    if (regenWait > 0 || !s.autoRegenerate) return {stamina, regenWait - dt, runPressed};
    return {engine::moveTowards(stamina, s.playerMaxStamina, s.staminaRegenSpeed * dt), 0,
            runPressed};
  }
  const float left = engine::moveTowards(stamina, 0, s.runExhaustionSpeed * dt);
  return {left, s.regenerateAfter, runPressed && left > 0};
}

inline Stamina jumpCost(bool inWater, float stamina, const PlayerController::PlayerStamina& s) {
  const float cost = inWater ? s.waterJumpExhaustion : s.jumpExhaustion;
  return {std::max(0.0f, stamina - cost), s.regenerateAfter, false};
}

inline float restoredStamina(float stamina, float amount, float maxStamina) {
  return std::min(stamina + amount / 100, maxStamina);
}

inline int climbDirection(float inputY) {
  if (inputY > 0.1f) return 1;
  if (inputY < -0.1f) return -1;
  return 0;
}

inline Foam foamStep(bool inWater, bool ladderReady, float speed, bool playing) {
  if (!inWater || ladderReady) return Foam::Remove;
  if (speed > 0.01f) return playing ? Foam::Keep : Foam::Play;
  return playing ? Foam::Stop : Foam::Keep;
}

}  // namespace PlayerRules
