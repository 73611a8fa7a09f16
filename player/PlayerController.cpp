#include "player/PlayerController.h"

#include <cmath>

#include "controls/First_Person_Controller_Manager.h"
#include "controls/LongPressHandler.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflection/Registration.h"
#include "engine/ui/Joystick.h"
#include "shell/ScriptManager.h"

namespace {

using DeviceType = First_Person_Controller_Manager::DeviceType;
using engine::Key;
using engine::Vec3;

DeviceType deviceType() {
  return First_Person_Controller_Manager::Get_CurrentDeviceType();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scene data
// ---------------------------------------------------------------------------------------------

namespace {
[[maybe_unused]] const bool kEnums =
    engine::registerEnum<PlayerController::CharacterState>(
        "CharacterState", {{"Stand", PlayerController::CharacterState::Stand},
                           {"Crouch", PlayerController::CharacterState::Crouch},
                           {"Prone", PlayerController::CharacterState::Prone}}) &&
    engine::registerEnum<PlayerController::MovementState>(
        "MovementState", {{"Normal", PlayerController::MovementState::Normal},
                          {"Ladder", PlayerController::MovementState::Ladder}});
}  // namespace

const engine::ComponentType* const PlayerController::kRegistration =
    engine::registerComponent<PlayerController>("PlayerController", [](auto& t) {
      using P = PlayerController;
      t.field("joystick", &P::joystick);
      t.field("runButton", &P::runButton);
      t.field("mouseLook", &P::mouseLook);
      t.field("waterParticles", &P::waterParticles);
      t.field("surfaceCheckMask", &P::surfaceCheckMask).layerMask();
      t.field("slidingMask", &P::slidingMask).layerMask();
      t.field("groundCheckOffset", &P::groundCheckOffset).unit("m");
      t.field("groundCheckRadius", &P::groundCheckRadius).range(0, 10).unit("m");
      t.group("basicSettings", &P::basicSettings, [](auto& g) {
        using B = P::BasicSettings;
        g.field("walkSpeed", &B::walkSpeed).range(0, 100).unit("m/s");
        g.field("runSpeed", &B::runSpeed).range(0, 100).unit("m/s");
        g.field("crouchSpeed", &B::crouchSpeed).range(0, 100).unit("m/s");
        g.field("proneSpeed", &B::proneSpeed).range(0, 100).unit("m/s");
        g.field("inWaterSpeed", &B::inWaterSpeed).range(0, 100).unit("m/s");
        g.field("climbSpeed", &B::climbSpeed).range(0, 100).unit("m/s");
        g.field("pushSpeed", &B::pushSpeed).range(0, 100).unit("m/s");
        g.field("jumpHeight", &B::jumpHeight).range(0, 100).unit("m");
        g.field("waterJumpHeight", &B::waterJumpHeight).range(0, 100).unit("m");
        g.field("stateChangeSpeed", &B::stateChangeSpeed).range(0, 100).unit("m/s");
        g.field("runTransitionSpeed", &B::runTransitionSpeed).range(0, 1000).unit("m/s2");
      });
      t.group("controllerFeatures", &P::controllerFeatures, [](auto& g) {
        using F = P::ControllerFeatures;
        g.field("enableJump", &F::enableJump);
        g.field("enableRun", &F::enableRun);
        g.field("enableCrouch", &F::enableCrouch);
        g.field("enableProne", &F::enableProne);
        g.field("enableSliding", &F::enableSliding);
        g.field("airControl", &F::airControl);
        g.field("enableFly", &F::enableFly);
        g.field("enableWallRicochet", &F::enableWallRicochet);
        g.field("enableStamina", &F::enableStamina);
        g.field("enableJumpSounds", &F::enableJumpSounds);
      });
      t.group("controllerSettings", &P::controllerSettings, [](auto& g) {
        using S = P::ControllerSettings;
        g.field("baseGravity", &S::baseGravity).unit("m/s2");
        g.field("inputSmoothing", &S::inputSmoothing);
        g.field("minFallDistance", &S::minFallDistance).unit("m");
        g.field("fallDamageMultiplier", &S::fallDamageMultiplier);
        g.field("standFallTreshold", &S::standFallTreshold).unit("m");
        g.field("crouchFallTreshold", &S::crouchFallTreshold).unit("m");
        g.field("consoleToProneTime", &S::consoleToProneTime).unit("s");
        g.field("wallRicochetCap", &S::wallRicochetCap).range(0, 1);
      });
      t.group("slidingSettings", &P::slidingSettings, [](auto& g) {
        using S = P::SlidingSettings;
        g.field("slideRayLength", &S::slideRayLength).range(0, 100).unit("m");
        g.field("sphereCastRadius", &S::sphereCastRadius).unit("m");
        g.field("maxSlideSpeed", &S::maxSlideSpeed).range(1, 1000).unit("m/s");
        g.field("slideFriction", &S::slideFriction);
        g.field("slideSpeedIncrease", &S::slideSpeedIncrease).unit("m/s2");
        g.field("maxAdditionalFriction", &S::maxAdditionalFriction).range(0, 1000).unit("m/s");
        g.field("additionalFrictionSpeed", &S::additionalFrictionSpeed).unit("m/s2");
        g.field("slideControlMultiplier", &S::slideControlMultiplier);
        g.field("slideControl", &S::slideControl);
      });
      t.group("staminaSettings", &P::staminaSettings, [](auto& g) {
        using S = P::PlayerStamina;
        g.field("playerMaxStamina", &S::playerMaxStamina).range(0, 1.0e6);
        g.field("staminaRegenSpeed", &S::staminaRegenSpeed).unit("1/s");
        g.field("runExhaustionSpeed", &S::runExhaustionSpeed).unit("1/s");
        g.field("jumpExhaustion", &S::jumpExhaustion);
        g.field("waterJumpExhaustion", &S::waterJumpExhaustion);
        g.field("regenerateAfter", &S::regenerateAfter).range(0, 1.0e6).unit("s");
        g.field("autoRegenerate", &S::autoRegenerate);
      });
      t.group("autoMoveSettings", &P::autoMoveSettings, [](auto& g) {
        using A = P::ControllerAutoMove;
        g.field("globalAutoMove", &A::globalAutoMove);
        g.field("climbUpAutoMove", &A::climbUpAutoMove);
        g.field("climbDownAutoMove", &A::climbDownAutoMove);
        g.field("climbFinishAutoMove", &A::climbFinishAutoMove);
        g.field("globalAutoLook", &A::globalAutoLook);
        g.field("climbUpAutoLook", &A::climbUpAutoLook);
        g.field("climbDownAutoLook", &A::climbDownAutoLook);
      });
      t.group("controllerAdjustments", &P::controllerAdjustments, [](auto& g) {
        using A = P::ControllerAdjustments;
        g.field("normalHeight", &A::normalHeight).range(0.01, 100).unit("m");
        g.field("crouchHeight", &A::crouchHeight).range(0.01, 100).unit("m");
        g.field("proneHeight", &A::proneHeight).range(0.01, 100).unit("m");
        g.field("camNormalHeight", &A::camNormalHeight).unit("m");
        g.field("camCrouchHeight", &A::camCrouchHeight).unit("m");
        g.field("camProneHeight", &A::camProneHeight).unit("m");
        g.field("normalCenter", &A::normalCenter).unit("m");
        g.field("crouchCenter", &A::crouchCenter).unit("m");
        g.field("proneCenter", &A::proneCenter).unit("m");
      });
      t.group("cameraHeadBob", &P::cameraHeadBob, [](auto& g) {
        using C = P::CameraHeadBob;
        g.field("cameraAnimations", &C::cameraAnimations);
        g.field("cameraIdle", &C::cameraIdle);
        g.field("cameraWalk", &C::cameraWalk);
        g.field("cameraRun", &C::cameraRun);
        g.field("walkAnimSpeed", &C::walkAnimSpeed);
        g.field("runAnimSpeed", &C::runAnimSpeed);
      });
      t.group("armsHeadBob", &P::armsHeadBob, [](auto& g) {
        using A = P::ArmsHeadBob;
        g.field("armsAnimations", &A::armsAnimations);
        g.field("armsIdle", &A::armsIdle);
        g.field("armsBreath", &A::armsBreath);
        g.field("armsWalk", &A::armsWalk);
        g.field("armsRun", &A::armsRun);
        g.field("walkAnimSpeed", &A::walkAnimSpeed);
        g.field("runAnimSpeed", &A::runAnimSpeed);
        g.field("breathAnimSpeed", &A::breathAnimSpeed);
      });
      t.field("jumpSounds", &P::jumpSounds);
      t.field("jumpVolume", &P::jumpVolume).range(0, 1);
      // Run-time state, for watch paths and scripts.
      t.field("isControllable", &P::isControllable);
      t.field("characterState", &P::characterState).runtimeOnly();
      t.field("movementState", &P::movementState).runtimeOnly();
      t.field("ladderReady", &P::ladderReady).runtimeOnly();
      t.field("isRunning", &P::isRunning).runtimeOnly();
      t.field("isInWater", &P::isInWater).runtimeOnly();
      t.field("sliding", &P::sliding).runtimeOnly();
      t.field("shakeCamera", &P::shakeCamera).runtimeOnly();
      t.field("steadyArms", &P::steadyArms).runtimeOnly();
      t.field("velMagnitude", &P::velMagnitude).runtimeOnly();
      t.field("movementSpeed", &P::movementSpeed).runtimeOnly();
      t.field("moveDirection", &P::moveDirection).runtimeOnly();
      t.field("inputX", &P::inputX).runtimeOnly();
      t.field("inputY", &P::inputY).runtimeOnly();
      t.field("isGrounded", &P::isGrounded).runtimeOnly();
      t.field("slopeNormal", &P::slopeNormal).runtimeOnly();
      t.field("antiSpam", &P::antiSpam).runtimeOnly();
      t.field("gravity", &P::gravity).runtimeOnly();
      t.operation("SetPlayerState", &P::SetPlayerState);
    });

// ---------------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------------

void PlayerController::onCreate() {
  isControllable = true;
  footsteps = nullptr;  // the footsteps component arrives with its own subsystem
  scriptManager = &Umbral::Systems::ScriptManager::Instance();
  gravity = 2 * controllerSettings->baseGravity;
}

void PlayerController::onStart() {
  slideAngleLimit = CharacterControl().slopeLimit - 0.2f;
  currentStamina = staminaSettings->playerMaxStamina;
  if (deviceType() == DeviceType::Mobile && runButton)
    longPress_ = runButton->getComponent<LongPressHandler>();
}

void PlayerController::onUpdate() {
  sampleVelocity();                                        // 1: the capsule's speed
  readZoomKey();                                           // 2
  readRunKey();                                            // 3
  readJumpKey();                                           // 4
  readStanceKeys();                                        // 5
  readMovementInput();                                     // 6
  if (controllerFeatures->enableStamina) updateStamina();  // 7
  // 8: one movement branch, by movement state and by the previous move's ground contact.
  if (movementState == MovementState::Ladder) {
    ladderBranch();
  } else {
    if (isGrounded)
      groundedBranch();
    else
      airborneBranch();
    if (!isInWater) stanceToggles();
  }
  waterFoam();         // 9
  applyStanceShape();  // 10
  // 11: on a ladder, or with the capsule's collider off, nothing else moves the capsule.
  if (movementState == MovementState::Ladder || !CharacterControl().enabled()) return;
  applyVerticalMotion();                              // 12
  moveCapsule();                                      // 13
  if (controllerFeatures->enableFly) flightSwitch();  // 14
}

void PlayerController::onLateUpdate() {
  lastPosition = currPosition;
}

engine::CharacterControl& PlayerController::CharacterControl() {
  if (engine::CharacterControl* live = m_characterControl.get()) return *live;
  m_characterControl = getComponent<engine::CharacterControl>();
  return *m_characterControl;  // NullReferenceError when the player has no capsule mover
}

// ---------------------------------------------------------------------------------------------
// Steps 1-7: sampling, keys, input, stamina
// ---------------------------------------------------------------------------------------------

void PlayerController::sampleVelocity() {
  velMagnitude = glm::length(CharacterControl().velocity());
}

void PlayerController::readZoomKey() {
  const engine::Input& in = engine::input();
  if (deviceType() != DeviceType::PC || !in.mousePresent()) return;
  if (in.getMouseButtonDown(1))
    ZoomPressed = true;
  else if (in.getMouseButtonUp(1))
    ZoomPressed = false;
}

void PlayerController::readRunKey() {
  if (!controllerFeatures->enableRun) return;
  bool key = false;
  if (deviceType() == DeviceType::Mobile)
    key = longPress_ && longPress_->IsLongPressActive();
  else if (deviceType() == DeviceType::PC)
    key = engine::input().keyboardPresent() && engine::input().getKey(Key::LeftShift);
  if (!controllerFeatures->enableStamina) {
    RunPressed = key;
  } else if (key) {
    if (!RunPressed && currentStamina > 0) RunPressed = true;
  } else if (currentStamina >= 0) {
    RunPressed = false;
  }
}

void PlayerController::readJumpKey() {
  const engine::Input& in = engine::input();
  if (!controllerFeatures->enableJump || !in.keyboardPresent()) return;
  if (in.getKeyDown(Key::Space))
    JumpPressed = true;
  else if (in.getKeyUp(Key::Space))
    JumpPressed = false;
}

void PlayerController::readStanceKeys() {
  const engine::Input& in = engine::input();
  const bool keyboard = in.keyboardPresent();
  if (keyboard && (in.getKeyDown(Key::LeftControl) || in.getKeyDown(Key::RightControl))) {
    CrouchPressed = true;
    PronePressed = false;
    proneTimeStart = false;
  } else if (keyboard && in.getKeyDown(Key::P)) {
    CrouchPressed = false;
    PronePressed = true;
    proneTimeStart = true;
  } else if (proneTimeStart && controllerSettings->consoleToProneTime > 0) {
    // A prone press is followed by a crouch request in the next frame.
    CrouchPressed = true;
    PronePressed = false;
    proneTimeStart = false;
  } else {
    CrouchPressed = false;
    PronePressed = false;
  }
}

void PlayerController::readMovementInput() {
  if (!isControllable) {
    RunPressed = false;
    inputX = inputY = 0;
    inputMovement = {0, 0};
    return;
  }
  switch (deviceType()) {
    case DeviceType::Mobile:
      if (joystick) {
        inputX = joystick->horizontal();
        inputY = joystick->vertical();
      }
      break;
    case DeviceType::PC:
      inputX = engine::input().getAxis("Horizontal");
      inputY = engine::input().getAxis("Vertical");
      break;
    default:
      return;  // no known device: the input keeps its last value
  }
  inputMovement = {inputX, inputY};
}

void PlayerController::updateStamina() {
  // Stamina drain and regeneration arrive with the stamina feature.
}

// ---------------------------------------------------------------------------------------------
// Step 8: the movement branches
// ---------------------------------------------------------------------------------------------

void PlayerController::ladderBranch() {
  // Climbing arrives with ladders.
}

void PlayerController::groundedBranch() {
  slopeTest();    // 8.2.1
  runningRule();  // 8.2.2
  // 8.2.3: exactly one of the slide, its run-out and the ground step.
  if (isSliding)
    slideStep();
  else if (glm::length(slideDirection) > slidingSettings->maxAdditionalFriction)
    slideRunOut();
  else
    groundStep();
  if (!shakeCamera) headBob();  // 8.2.4
}

void PlayerController::airborneBranch() {
  fallTrackingAndAirControl();
  if (!shakeCamera) idleHeadBob();
  isFalling = true;
}

void PlayerController::stanceToggles() {
  if (!isControllable || antiSpam) return;
  if (CrouchPressed && !flyControl && controllerFeatures->enableCrouch) {
    if (CheckDistance() > 1.6f)
      characterState =
          characterState == CharacterState::Crouch ? CharacterState::Stand : CharacterState::Crouch;
    startRoutine(AntiSpam());
  }
  if (PronePressed && !flyControl && controllerFeatures->enableProne) {
    if (characterState != CharacterState::Prone)
      characterState = CharacterState::Prone;
    else if (CheckDistance() > 1.6f)
      characterState = CharacterState::Stand;
    startRoutine(AntiSpam());
  }
}

void PlayerController::runningRule() {
  isRunning = characterState == CharacterState::Stand && !isInWater && isControllable &&
              RunPressed && inputY > 0.5f && !ZoomPressed;
}

void PlayerController::groundStep() {
  landingCheck();
  groundSpeed();
  groundDirection();
  jump();
}

void PlayerController::groundSpeed() {
  const BasicSettings& b = *basicSettings;
  switch (characterState) {
    case CharacterState::Prone:
      movementSpeed = b.proneSpeed;
      break;
    case CharacterState::Crouch:
      movementSpeed = b.crouchSpeed;
      break;
    case CharacterState::Stand:
      if (ZoomPressed)
        movementSpeed = b.crouchSpeed;
      else if (isInWater)
        movementSpeed = b.inWaterSpeed;
      else if (isRunning)
        movementSpeed = engine::moveTowards(movementSpeed, b.runSpeed,
                                            b.runTransitionSpeed * engine::time().deltaTime());
      else
        movementSpeed = b.walkSpeed;
      break;
  }
}

void PlayerController::groundDirection() {
  // The constant downward part holds the capsule to the ground down slopes and steps.
  const Vec3 local{inputMovement.x, -antiBumpFactor, inputMovement.y};
  moveDirection = engine::rotate(transform().rotation(), local) * movementSpeed;
}

void PlayerController::landingCheck() {
  // Landing reactions arrive with jumping and falling.
}

void PlayerController::jump() {
  // The jump arrives with jumping and falling.
}

void PlayerController::headBob() {
  // Head bob arrives with the camera animations.
}

void PlayerController::idleHeadBob() {
  // Head bob arrives with the camera animations.
}

void PlayerController::fallTrackingAndAirControl() {
  // Fall tracking and air control arrive with jumping and falling.
}

// ---------------------------------------------------------------------------------------------
// Ground contact, slopes and sliding
// ---------------------------------------------------------------------------------------------

bool PlayerController::IsGrounded() {
  engine::CharacterControl& capsule = CharacterControl();
  const Vec3 probe = transform().position() + capsule.center -
                     Vec3{0, capsule.height() / 2 + groundCheckOffset, 0};
  if (groundCheckRadius > 0 && engine::physics::checkSphere(probe, groundCheckRadius, slidingMask))
    return true;
  return isGrounded;
}

void PlayerController::slopeTest() {
  isSliding = false;
  float angle = 0;
  if (SlopeCast(slopeNormal, angle)) isSliding = angle > slideAngleLimit;
  sliding = isSliding;
}

bool PlayerController::SlopeCast(Vec3& normal, float& angle) {
  normal = {0, 0, 0};
  angle = 0;
  if (!colliderHit) return false;
  const Vec3 p = transform().position();
  const Vec3 start{p.x, p.y - CharacterControl().height() / 2, p.z};
  engine::RaycastHit hit;
  if (engine::physics::raycast(start, engine::kDown, hit, slidingSettings->slideRayLength,
                               slidingMask, engine::QueryTriggers::Ignore)) {
    // A recorded contact whose object is gone cannot be compared: no slide this frame.
    if (!colliderHitObject) return false;
    if (!hit.collider || hit.gameObject != colliderHitObject.get()) return false;
    normal = hit.normal;
    angle = engine::angleBetween(normal, engine::kUp);
    return true;
  }
  normal = colliderHit->normal;
  angle = engine::angleBetween(normal, engine::kUp);
  return true;
}

void PlayerController::slideStep() {
  const SlidingSettings& s = *slidingSettings;
  highestPoint = transform().position().y;
  float speed = std::clamp(glm::length(moveDirection), 1.0f, s.maxSlideSpeed);
  if (moveDirection.y < 0.1f)
    speed = engine::moveTowards(speed, s.maxSlideSpeed,
                                s.slideSpeedIncrease * engine::time().deltaTime());
  const Vec3 n = slopeNormal;
  moveDirection.x += s.slideFriction * (1 - n.y) * n.x;
  moveDirection.z += s.slideFriction * (1 - n.y) * n.z;
  if (s.slideControl) moveDirection.z += inputMovement.x * s.slideControlMultiplier;
  const float length = glm::length(moveDirection);
  moveDirection = length > 0.00001f ? moveDirection / length * speed : Vec3{0, 0, 0};
  slideDirection = moveDirection;
  isSliding = false;
}

void PlayerController::slideRunOut() {
  slideDirection =
      engine::moveTowards(slideDirection, Vec3{0, 0, 0},
                          slidingSettings->additionalFrictionSpeed * engine::time().deltaTime());
  moveDirection = slideDirection;
}

void PlayerController::onControllerHit(const engine::ControllerHit& c) {
  // 1. Wall ricochet: airborne contacts with walls, overhangs and ceilings deflect the velocity
  //    from the next frame on.
  if (c.normal.y < 0.1f && !isGrounded && controllerFeatures->enableWallRicochet) {
    Vec3 h{moveDirection.x, 0, moveDirection.z};
    const float hl = glm::length(h);
    h = hl > 0.00001f ? h / hl : Vec3{0, 0, 0};
    const float factor = std::max(controllerSettings->wallRicochetCap, 1 + glm::dot(h, c.normal));
    const Vec3 r = moveDirection - 2 * glm::dot(moveDirection, c.normal) * c.normal;
    moveDirection.x = factor * r.x;
    moveDirection.z = factor * r.z;
  }
  // 2. The contact is recorded for the slope test.
  colliderHit = c;
  colliderHitObject = c.gameObject;
  // 3. Push loose bodies, unless the player only stands on them.
  if (c.collider && c.rigidbody && c.controller->collisionFlags() != engine::kCollidedBelow &&
      !c.rigidbody->isKinematic) {
    const float push = basicSettings->pushSpeed;
    c.rigidbody->setVelocity({c.moveDirection.x * push, 0, c.moveDirection.z * push});
  }
}

// ---------------------------------------------------------------------------------------------
// Steps 9-14 and the stance
// ---------------------------------------------------------------------------------------------

void PlayerController::waterFoam() {
  // The foam arrives with water.
}

void PlayerController::applyStanceShape() {
  const ControllerAdjustments& a = *controllerAdjustments;
  const ControllerSettings& s = *controllerSettings;
  float height = a.normalHeight, camHeight = a.camNormalHeight;
  Vec3 center = a.normalCenter;
  fallDamageThreshold = s.standFallTreshold;
  if (characterState == CharacterState::Crouch) {
    height = a.crouchHeight;
    center = a.crouchCenter;
    camHeight = a.camCrouchHeight;
    fallDamageThreshold = s.crouchFallTreshold;
  } else if (characterState == CharacterState::Prone) {
    height = a.proneHeight;
    center = a.proneCenter;
    camHeight = a.camProneHeight;
    fallDamageThreshold = s.crouchFallTreshold;
  }
  engine::CharacterControl& capsule = CharacterControl();
  capsule.setHeight(height);
  capsule.setCenter(center);
  if (engine::Transform* cam = mouseLook.get()) {
    Vec3 p = cam->localPosition();
    p.y = engine::moveTowards(p.y, camHeight,
                              basicSettings->stateChangeSpeed * engine::time().smoothDeltaTime());
    cam->setLocalPosition(p);
  }
}

void PlayerController::applyVerticalMotion() {
  if (flyControl)
    flightStep();
  else
    moveDirection.y += gravity * engine::time().deltaTime();
}

void PlayerController::moveCapsule() {
  const int flags = CharacterControl().Move(moveDirection * engine::time().deltaTime());
  isGrounded = (flags & engine::kCollidedBelow) != 0;
}

void PlayerController::flightStep() {
  // Flight arrives with jumping and falling.
}

void PlayerController::flightSwitch() {
  // Flight arrives with jumping and falling.
}

float PlayerController::CheckDistance() {
  engine::RaycastHit hit;
  if (engine::physics::sphereCast(capsuleBottom(), CharacterControl().radius(), transform().up(),
                                  hit, 10, surfaceCheckMask))
    return hit.distance;
  return 3;
}

engine::Vec3 PlayerController::capsuleBottom() {
  engine::CharacterControl& capsule = CharacterControl();
  return transform().position() + capsule.center - Vec3{0, capsule.height() / 2, 0};
}

engine::Routine PlayerController::AntiSpam() {
  antiSpam = true;
  co_await engine::WaitSeconds{spamWaitTime};
  antiSpam = false;
}

void PlayerController::SetPlayerState(CharacterState state) {
  const ControllerAdjustments& a = *controllerAdjustments;
  auto shape = [&](float height, Vec3 center, float camHeight) {
    engine::CharacterControl& capsule = CharacterControl();
    capsule.setHeight(height);
    capsule.setCenter(center);
    fallDamageThreshold = controllerSettings->crouchFallTreshold;
    if (engine::Transform* cam = mouseLook.get()) {
      Vec3 p = cam->localPosition();
      p.y = camHeight;
      cam->setLocalPosition(p);
    }
  };
  if (state == CharacterState::Crouch)
    shape(a.crouchHeight, a.crouchCenter, a.camCrouchHeight);
  else if (state == CharacterState::Prone)
    shape(a.proneHeight, a.proneCenter, a.camProneHeight);
  characterState = state;
}
