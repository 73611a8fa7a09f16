/*
 * Turns the player controller's state into animator parameters each frame, eases the body's offset
 * and yaw, and bends the listed bones towards the camera. onCreate gathers references and the
 * starting pose; onStart then collects the meshes and ragdoll parts. onUpdate runs its steps in a
 * fixed order, because readState fills the input values that the later steps share. trackSpine's
 * angle feeds bendSpine in onLateUpdate and the body turn of the next frame. Once the health
 * component reports death, a latch stops turning and bending for good.
 */
#include "camera/BodyAnimator.h"

#include <cmath>

#include "camera/BodyRules.h"
#include "camera/MouseLook.h"
#include "engine/animation/Animator.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/physics/CharacterControl.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflection/Registration.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "feedback/HealthManager.h"
#include "player/PlayerController.h"
#include "shell/ScriptManager.h"
#include "util/Utilities.h"

namespace Umbral::Player {

namespace {

using engine::Vec3;
using Quillmark::Utility::Utilities;
using Umbral::Systems::ScriptManager;
namespace rules = BodyRules;

// Stand shares the final return with values outside the enum, so an unexpected state is treated as
// standing.
rules::Stance stanceOf(PlayerController::CharacterState s) {
  switch (s) {
    case PlayerController::CharacterState::Crouch:
      return rules::Stance::Crouch;
    case PlayerController::CharacterState::Prone:
      return rules::Stance::Prone;
    case PlayerController::CharacterState::Stand:
      break;
  }
  return rules::Stance::Stand;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scene data
// ---------------------------------------------------------------------------------------------

const engine::ComponentType* const BodyAnimator::kRegistration = engine::registerComponent<
    BodyAnimator>("BodyAnimator", [](auto& t) {
  using B = BodyAnimator;
  t.doc(
      "The player's visible body: the controller's state as animator parameters, body offsets "
      "and turns, the spine bent towards the camera, and the ragdoll on death.");
  t.field("InvisibleLayer", &B::InvisibleLayer).range(0, 31).label("Main");
  t.field("TurnSmooth", &B::TurnSmooth).unit("1/s").label("Main");
  t.field("AdjustSmooth", &B::AdjustSmooth).unit("1/s").label("Main");
  t.field("angledBody", &B::angledBody).label("Angled body rotation");
  t.field("rotateBodySpeed", &B::rotateBodySpeed).label("Angled body rotation");
  t.field("dirAngleIncrease", &B::dirAngleIncrease)
      .range(-180, 180)
      .unit("deg")
      .label("Angled body rotation");
  t.field("minAngleBody", &B::minAngleBody).unit("deg").label("Angled body rotation");
  t.field("maxAngleBody", &B::maxAngleBody).unit("deg").label("Angled body rotation");
  t.field("minBodyMaxDeadzone", &B::minBodyMaxDeadzone).unit("deg").label("Angled body rotation");
  t.field("maxBodyMaxDeadzone", &B::maxBodyMaxDeadzone).unit("deg").label("Angled body rotation");
  t.list("SpineBones", &B::SpineBones, [](auto& b) {
     b.field("Bone", &B::SpineBone::Bone);
     b.field("WeightMin", &B::SpineBone::WeightMin);
     b.field("WeightMax", &B::SpineBone::WeightMax);
   }).label("Spine");
  t.field("aimWeight", &B::aimWeight).label("Spine");
  t.field("minWeight", &B::minWeight).label("Spine");
  t.field("lookSmoothSpeed", &B::lookSmoothSpeed).unit("1/s").label("Spine");
  t.field("animWalkSpeed", &B::animWalkSpeed).label("Speed");
  t.field("animCrouchSpeed", &B::animCrouchSpeed).label("Speed");
  t.field("animRunSpeed", &B::animRunSpeed).label("Speed");
  t.field("animWaterSpeed", &B::animWaterSpeed).label("Speed");
  t.field("turnMouseTrigger", &B::turnMouseTrigger).label("Misc");
  t.field("animStartVelocity", &B::animStartVelocity).unit("m/s").label("Misc");
  t.field("blockStopVelocity", &B::blockStopVelocity).unit("m/s").label("Misc");
  t.field("velocityBasedAnim", &B::velocityBasedAnim).label("Misc");
  t.field("enableShadows", &B::enableShadows).label("Misc");
  t.field("visibleToCamera", &B::visibleToCamera).label("Misc");
  t.field("proneDisableBody", &B::proneDisableBody).label("Misc");
  t.field("showBodyGizmos", &B::showBodyGizmos).label("Misc");
  t.field("ragdollDeath", &B::ragdollDeath).label("Death");
  t.field("CameraRoot", &B::CameraRoot).label("Death");
  t.field("NewDeathCamParent", &B::NewDeathCamParent).label("Death");
  t.field("LimbVisibleLayer", &B::LimbVisibleLayer).range(0, 31).label("Death");
  t.field("ActivateLimbs", &B::ActivateLimbs).label("Death");
  t.field("DeactivateLimbs", &B::DeactivateLimbs).label("Death");
  // setUp assigns this from the body's local position, so a value set before onCreate is replaced.
  t.field("originalOffset", &B::originalOffset).unit("m").label("Body adjustment");
  t.field("runningOffset", &B::runningOffset).unit("m").label("Body adjustment");
  t.field("crouchOffset", &B::crouchOffset).unit("m").label("Body adjustment");
  t.field("jumpOffset", &B::jumpOffset).unit("m").label("Body adjustment");
  t.field("proneOffset", &B::proneOffset).unit("m").label("Body adjustment");
  t.field("turnOffset", &B::turnOffset).unit("m").label("Body adjustment");
  t.field("bodyAngle", &B::bodyAngle).unit("deg").label("Body adjustment");
  t.field("spineMaxRotation", &B::spineMaxRotation).unit("deg").label("Body adjustment");
  t.field("OverrideSmooth", &B::OverrideSmooth);
  t.field("BackOverrideSmooth", &B::BackOverrideSmooth);
  t.field("turnLeftRightDelay", &B::turnLeftRightDelay).unit("s");
  // Run-time state, for watch paths and scripts.
  t.field("spineAngle", &B::spineAngle).runtimeOnly();
  t.field("yBodyRotation", &B::yBodyRotation).runtimeOnly();
  t.field("yBodyAngle", &B::yBodyAngle).runtimeOnly();
  t.field("inputAngle", &B::inputAngle).runtimeOnly();
  t.field("movementInput", &B::movementInput).runtimeOnly();
  t.field("animationSpeed", &B::animationSpeed).runtimeOnly();
  t.field("blockWalk", &B::blockWalk).runtimeOnly();
  t.field("bodyControl", &B::bodyControl).runtimeOnly();
  t.field("death", &B::death).runtimeOnly();
  t.field("smoothAimWeight", &B::smoothAimWeight).runtimeOnly();
  t.operation("Ragdoll", &B::Ragdoll);
  t.operation("TurnAnimation", &B::TurnAnimation);
});

// Either half may be null, for example a body with no collider on its object; Ragdoll tests each
// one separately.
BodyAnimator::RagdollPart::RagdollPart(engine::Collider* c, engine::RigidBody* b)
    : collider(c), rigidbody(b) {}

// ---------------------------------------------------------------------------------------------
// Public operations
// ---------------------------------------------------------------------------------------------

float BodyAnimator::InputToAngle(float x, float y) const {
  // The result is stored by readState and becomes the yaw target in walkedBody while the player is
  // moving.
  return rules::inputToAngle(x, y, static_cast<float>(dirAngleIncrease));
}

float BodyAnimator::InputMagnitude(float x, float y) {
  return rules::inputMagnitude(x, y);
}

float BodyAnimator::InputMagnitudeClamped(float x, float y) {
  // readState keeps both magnitudes: the unclamped one drives the Movement and ClimbSpeed
  // parameters, this one the 0.1 idle threshold.
  return rules::inputMagnitudeClamped(x, y);
}

// Sets exactly one of the two flags: 30 turns right, while -30 and also 0 turn left. Use
// setTurnFlags to clear both.
void BodyAnimator::TurnAnimation(float angle) {
  if (!anim) return;
  anim->setBool("TurningRight", angle > 0);
  anim->setBool("TurningLeft", !(angle > 0));
}

// True hands the limbs to physics, false gives them back to animation. With no parts it logs and
// returns before touching the controller, so the character control keeps its state.
void BodyAnimator::Ragdoll(bool state) {
  if (ragdollParts.empty()) {
    engine::log().error(
        "[Player Body] Cannot activate body ragdoll. Ragdoll Parts was not located!");
    return;
  }
  // The character control and the limb physics are switched in opposite directions, so the two do
  // not drive the body together.
  if (controller) controller->CharacterControl().setEnabled(!state);
  for (const RagdollPart& part : ragdollParts) {
    if (engine::RigidBody* body = part.rigidbody.get()) {
      // A kinematic body follows its transform and ignores forces, which lets the animated pose
      // move the limbs until the ragdoll takes over.
      body->isKinematic = !state;
      body->useGravity = state;
    }
    if (engine::Collider* collider = part.collider.get()) collider->setEnabled(state);
  }
}

// ---------------------------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------------------------

void BodyAnimator::onCreate() {
  // setUp returns true or throws. When it throws, this assignment is skipped and ready_ keeps its
  // earlier value, which the other hooks test.
  ready_ = setUp();
}

bool BodyAnimator::setUp() {
  // Each missing reference ends the set-up with its own message; nothing after it runs, and the
  // hooks do nothing without the references.
  if (!Singleton<PlayerController>::HasReference())
    throw engine::NullReferenceError("Could not find Player Controller reference!");
  controller = &Singleton<PlayerController>::Instance();
  if (!Singleton<ScriptManager>::HasReference())
    throw engine::NullReferenceError("Could not find Script Manager reference!");
  scriptManager = &Singleton<ScriptManager>::Instance();
  // The lookup also supplies the component through its second argument. Health is sought on the
  // player's object, the mouse look on the script manager's.
  if (!Utilities::HasComponent(controller->gameObject(), health, false))
    throw engine::NullReferenceError("Could not find Health Manager component in Player object!");
  if (!Utilities::HasComponent(scriptManager->gameObject(), mouseLook, false))
    throw engine::NullReferenceError("Could not find Mouse Look component!");
  if (!scriptManager->MainCamera)
    throw engine::NullReferenceError("Script Manager does not have a Main Camera assigned!");
  cam = &scriptManager->MainCamera->transform();
  if (!Utilities::HasComponent(gameObject(), anim, true))
    throw engine::NullReferenceError("Could not find Animator component!");

  engine::Transform& t = transform();
  const Vec3 euler = t.localEulerAngles();
  // Pitch and roll come from the authored pose, but the yaw target starts at 0, which means facing
  // the same way as the parent.
  localBodyAngle = {euler.x, 0, euler.z};
  originalOffset = t.localPosition();
  yBodyAngle = rootYaw();
  t.setLocalEulerAngles({bodyAngle.x, euler.y + bodyAngle.y, bodyAngle.z});
  // Local yaw plus root yaw gives the body's heading. Since euler was read before the transform
  // changed, bodyAngle.y is added again here: local 10, bodyAngle.y 5 and root 90 give 105.
  yBodyRotation = euler.y + bodyAngle.y + yBodyAngle;
  return true;
}

void BodyAnimator::onStart() {
  if (!ready_) return;
  anim->setBool("Idle", true);
  std::vector<engine::SkinnedMeshRenderer*> found;
  gameObject().getComponentsInChildren(found, true);
  // The raw pointers in found serve this method alone; meshes keeps the renderers for the
  // per-frame visibility switch.
  meshes.assign(found.begin(), found.end());
  for (engine::SkinnedMeshRenderer* mesh : found) {
    if (!enableShadows) mesh->castShadows = false;
    // Changes the layer rather than the enabled flag, because bodyVisibility rewrites that flag
    // every frame.
    if (!visibleToCamera) mesh->gameObject().setLayer(InvisibleLayer);
  }
  // The look range uses the same deadzone angles that angledTurn passes to its rule, so view
  // limits and body turning stay matched.
  if (mouseLook)
    mouseLook->SetClampRange(static_cast<float>(minBodyMaxDeadzone),
                             static_cast<float>(maxBodyMaxDeadzone));
  std::vector<engine::RigidBody*> bodies;
  // Searches from the animator's object, which may be a child of this one, and pairs each rigid
  // body with a collider on the same object.
  anim->gameObject().getComponentsInChildren(bodies);
  ragdollParts.clear();
  ragdollParts.reserve(bodies.size());
  for (engine::RigidBody* body : bodies)
    ragdollParts.emplace_back(body->gameObject().getComponent<engine::Collider>(), body);
  // Must follow the filling of ragdollParts, or it would take the empty-list branch. It leaves the
  // limbs kinematic with their colliders off.
  Ragdoll(false);
}

void BodyAnimator::onUpdate() {
  if (!ready_ || !controller || !anim) return;
  // Has to come first: the steps below read the movement, angle, ladder and mouse values it
  // stores.
  readState();                  // 1
  stanceFlags();                // 2
  stateParameters();            // 3
  // Runs after the offset has been eased, so visibility is judged on this frame's position.
  bodyVisibility();             // 4
  playbackSpeed();              // 5
  if (deathSequence()) return;  // 6: the dead body is the ragdoll's or the animator's last pose
  bodyTurn();
  // Measured after bodyTurn so that the angle reflects any yaw just applied; angledTurn therefore
  // works with the previous frame's spineAngle.
  trackSpine();
}

void BodyAnimator::onLateUpdate() {
  // After death the bones must be left alone, otherwise the bend would overwrite the ragdoll's
  // pose.
  if (!ready_ || death || !anim) return;
  bendSpine();
}

// ---------------------------------------------------------------------------------------------
// Per-frame steps
// ---------------------------------------------------------------------------------------------

void BodyAnimator::readState() {
  // Just the horizontal part matters here, since it decides the turn flags.
  if (mouseLook) mouseSpeed = mouseLook->GetInputDelta().x;
  ladderReady = controller->ladderReady;
  movement = controller->GetMovementValue();
  inputAngle = InputToAngle(movement.x, movement.y);
  movementInput = InputMagnitude(movement.x, movement.y);
  inputMagnitude = InputMagnitudeClamped(movement.x, movement.y);
}

void BodyAnimator::stanceFlags() {
  // Prone also sets Crouch, because the test is for anything other than standing.
  anim->setBool("Crouch", controller->characterState != PlayerController::CharacterState::Stand);
  anim->setBool("ClimbLadder", ladderReady);
}

void BodyAnimator::stateParameters() {
  // The ladder takes precedence over the loss of control, so climbing parameters apply even when
  // isControllable is false.
  if (ladderReady) {
    setTurnFlags(false, false);
    anim->setBool("Idle", false);
    anim->setBool("Jump", false);
    anim->setFloat("ClimbSpeed", movementInput);
  } else if (!controller->isControllable) {
    if (controller->IsGrounded()) {
      setTurnFlags(false, false);
      anim->setBool("Jump", false);
      anim->setBool("Run", false);
      anim->setBool("Idle", true);
    } else {
      // Idle, Run and the turn flags keep their last values while an uncontrolled player is in the
      // air.
      anim->setBool("Jump", true);
    }
  } else {
    walkedBody();
    // walkedBody picks its own offset and yaw target; falling through would ease the position a
    // second time and reset the yaw to 0.
    return;
  }
  // Filled by position, so the order here must match the members of rules::Offsets, as it must in
  // walkedBody.
  const rules::Offsets offsets{originalOffset, runningOffset, crouchOffset,
                               jumpOffset,     proneOffset,   turnOffset};
  easeOffset(rules::stanceOffset(stanceOf(controller->characterState), offsets));
  localBodyAngle.y = 0;
}

void BodyAnimator::walkedBody() {
  const float speed = controller->velMagnitude;
  const bool grounded = controller->IsGrounded();
  const rules::Offsets offsets{originalOffset, runningOffset, crouchOffset,
                               jumpOffset,     proneOffset,   turnOffset};
  const rules::OffsetState state{stanceOf(controller->characterState),
                                 controller->isRunning,
                                 grounded,
                                 movement,
                                 speed,
                                 animStartVelocity};
  // Without a target the body stays at its present offset for this frame.
  if (const auto target = rules::offsetTarget(state, offsets)) easeOffset(*target);

  // Two thresholds prevent flicker. With a start of 0.5 and a stop of 0.1, a speed of 0.3 changes
  // neither blockWalk, Movement nor the yaw target. Sideways input of 0.1 or more also holds them
  // below the stop speed.
  if (speed >= animStartVelocity) {
    blockWalk = false;
    movementInput = InputMagnitude(movement.x, movement.y);
    anim->setFloat("Movement", movementInput);
    localBodyAngle.y = inputAngle;
  } else if (speed <= blockStopVelocity && std::abs(movement.x) < 0.1f) {
    localBodyAngle.y = 0;
    anim->setBool("Run", false);
    anim->setFloat("Movement", 0);
    blockWalk = true;
  }

  if (grounded) {
    // Forward held against an obstacle shows why both tests exist: inputMagnitude is 1, but speed
    // near 0 has set blockWalk, so the animation idles. bodyControl stays false because it looks
    // at input alone.
    anim->setBool("Idle", inputMagnitude < 0.1f || blockWalk);
    bodyControl = inputMagnitude < 0.1f;
    anim->setBool("Jump", false);
    anim->setBool("Run", controller->isRunning && !blockWalk);
  } else {
    // Placed after the speed test to override its yaw: in the air the body faces straight ahead
    // whatever the input direction.
    localBodyAngle.y = 0;
    anim->setBool("Jump", true);
    anim->setBool("Idle", false);
    bodyControl = false;
  }

  // The flags are cleared here first; angledTurn runs later in the same update and can raise one
  // again.
  if (angledBody) {
    // Otherwise the angled turn raises them.
    if (std::abs(mouseSpeed) < 0.1f) setTurnFlags(false, false);
  } else {
    // A disabled mouse look clears both flags. Otherwise the trigger works both ways: at 2, a
    // mouse speed of 3 turns right, -3 turns left and 1 does neither.
    const MouseLook* look = scriptManager ? scriptManager->C<MouseLook>() : nullptr;
    if (look && look->enabled())
      setTurnFlags(mouseSpeed > turnMouseTrigger, mouseSpeed < -turnMouseTrigger);
    else
      setTurnFlags(false, false);
  }
}

void BodyAnimator::bodyVisibility() {
  const Vec3 at = transform().localPosition();
  // Uses the position reached rather than the stance, so the body stays visible while it sinks.
  // With proneOffset.y at -1 the height limit is -0.9: -0.95 passes, -0.85 does not, and z must
  // pass as well.
  setMeshesEnabled(
      !(proneDisableBody && at.y <= proneOffset.y + 0.1f && at.z <= proneOffset.z + 0.1f));
}

void BodyAnimator::playbackSpeed() {
  const rules::SpeedChoice choice{controller->isInWater, controller->isRunning,
                                  stanceOf(controller->characterState)};
  const rules::AnimationSpeeds speeds{animWalkSpeed, animCrouchSpeed, animRunSpeed, animWaterSpeed};
  // The previous result goes in as the third argument, so animationSpeed is carried from frame to
  // frame and must not be reset in between.
  animationSpeed = rules::animationSpeed(choice, speeds, animationSpeed);
  anim->setFloat(
      "AnimationSpeed",
      rules::animationSpeedParameter(animationSpeed, controller->velMagnitude, velocityBasedAnim));
}

// Returns true from the frame of death onwards, while the work below runs once, guarded by the
// death flag. A missing health component counts as alive.
bool BodyAnimator::deathSequence() {
  if (death) return true;
  if (!health || !health->isDead) return false;
  // The camera root moves just when the ragdoll is wanted and both transforms are assigned;
  // zeroing the local position then puts it at the new parent's origin.
  if (ragdollDeath && CameraRoot && NewDeathCamParent) {
    CameraRoot->setParent(NewDeathCamParent.get(), true);
    CameraRoot->setLocalPosition({0, 0, 0});
  }
  for (const auto& limb : ActivateLimbs)
    if (limb) limb->setLayer(LimbVisibleLayer);
  for (const auto& limb : DeactivateLimbs)
    if (limb) limb->setActive(false);
  // The animator is stopped before the limbs are released, so it cannot write its pose over the
  // physics.
  anim->setEnabled(false);
  // With ragdollDeath false this keeps the limbs kinematic and the character control enabled, and
  // the body holds its pose.
  Ragdoll(ragdollDeath);
  death = true;
  return true;
}

void BodyAnimator::bodyTurn() {
  if (!angledBody) {
    easeLocalYaw();
    return;
  }
  // The ladder is tested again because bodyControl is updated in walkedBody alone and may still be
  // true from before the climb.
  if (bodyControl && !ladderReady) {
    angledTurn();
    return;
  }
  easeLocalYaw();
  // Keeps the angled turn's state in step while the body is eased normally, so standing still
  // again starts from the current heading instead of an old one. Root 90 with local 20 gives 110.
  yBodyAngle = rootYaw();
  yBodyRotation = transform().localEulerAngles().y + yBodyAngle;
  if (mouseLook)
    mouseLook->SetClampRange(static_cast<float>(minBodyMaxDeadzone),
                             static_cast<float>(maxBodyMaxDeadzone));
}

void BodyAnimator::angledTurn() {
  const float dt = engine::time().deltaTime();
  // The standing body keeps its own heading while the root turns with the view, until the spine
  // angle calls for a correction.
  switch (rules::angledTurn(
      spineAngle, static_cast<float>(minAngleBody), static_cast<float>(maxAngleBody),
      static_cast<float>(minBodyMaxDeadzone), static_cast<float>(maxBodyMaxDeadzone))) {
    case rules::AngledTurn::Jump:
      yBodyAngle =
          rules::jumpedBodyYaw(rootYaw(), spineAngle, static_cast<float>(maxBodyMaxDeadzone),
                               static_cast<float>(maxAngleBody));
      // Setting the current yaw to the target leaves the damping below no gap to close, so the
      // body snaps in this frame.
      yBodyRotation = yBodyAngle;
      TurnAnimation(spineAngle);
      break;
    case rules::AngledTurn::Follow:
      // Only the target changes here; the damping below brings the body round to the root's
      // heading over several frames.
      yBodyAngle = rootYaw();
      TurnAnimation(spineAngle);
      break;
    case rules::AngledTurn::Stay:
      break;
  }
  // The smoothing time scales with the frame time, so a larger rotateBodySpeed makes a slower
  // turn: 10 at 1/60 s gives about 0.17 s.
  yBodyRotation = engine::smoothDampAngle(yBodyRotation, yBodyAngle, smoothBodyVelocity,
                                          dt * rotateBodySpeed, dt);
}

void BodyAnimator::trackSpine() {
  if (!cam) return;
  // In the body's own space the camera position yields an angle relative to where the body faces,
  // not to the world.
  const Vec3 p = transform().inverseTransformPoint(cam->position());
  spineAngle = rules::spineAngle(p, spineMaxRotation);
  adjustedSpineEuler = {0, spineAngle, 0};
}

void BodyAnimator::bendSpine() {
  // Pins the animated model to the body's origin, so movement on its own transform cannot add to
  // the offset from easeOffset.
  anim->transform().setLocalPosition({0, 0, 0});
  const float smoothDt = engine::time().smoothDeltaTime();
  const float dt = engine::time().deltaTime();
  const Vec3 e = transform().localEulerAngles();
  // The clamp prevents overshoot on a long frame: 0.1 s at a speed of 15 would give 1.5 and is
  // held at 1.
  const float t = engine::clamp01(smoothDt * lookSmoothSpeed);
  // Each axis is blended as an angle, so passing 360 takes the short way round. The body's local
  // angles are added to the spine's yaw.
  for (int i = 0; i < 3; ++i)
    smoothLookAngle[i] = engine::lerpAngle(smoothLookAngle[i], adjustedSpineEuler[i] + e[i], t);
  // A higher aimWeight lowers the target, down to minWeight: 5 gives 0.5, while 9 would give 0.1
  // and a minWeight of 0.2 holds it there.
  smoothAimWeight = engine::smoothDamp(smoothAimWeight, std::max(1 - aimWeight / 10, minWeight),
                                       smoothAimVelocity, smoothDt * 4, dt);
  const engine::Quat q = engine::inverse(engine::quatFromEuler(smoothLookAngle));
  // This is the raw quaternion component, not an angle. For a turn about x alone it is the sine of
  // half the angle, so 60 degrees gives 0.5; negative values become 0.
  const float w = engine::clamp01(q.x);
  for (const SpineBone& bone : SpineBones) {
    engine::Transform* b = bone.Bone.get();
    if (!b) continue;
    // Starts from the bone's current local rotation, so the weights decide how much of the
    // existing pose survives.
    b->setLocalRotation(engine::nlerp(
        b->localRotation(), q,
        rules::spineBendFraction(smoothAimWeight, bone.WeightMin, bone.WeightMax, w)));
  }
  if (bodyControl && angledBody) {
    // Written in world space so that the root's turning does not carry the standing body along;
    // pitch and roll are kept as they are.
    const Vec3 world = transform().eulerAngles();
    transform().setEulerAngles({world.x, yBodyRotation, world.z});
  }
}

// ---------------------------------------------------------------------------------------------
// Pieces
// ---------------------------------------------------------------------------------------------

void BodyAnimator::easeOffset(Vec3 target) {
  engine::Transform& t = transform();
  // Moves a fraction of the remaining distance: at 1/60 s an AdjustSmooth of 6 covers a tenth per
  // frame. The clamp stops a long frame from passing the target.
  const float f = engine::clamp01(engine::time().deltaTime() * AdjustSmooth);
  t.setLocalPosition(glm::mix(t.localPosition(), target, f));
}

void BodyAnimator::easeLocalYaw() {
  engine::Transform& t = transform();
  const float y0 = t.localEulerAngles().y + bodyAngle.y;
  // The signed short way round: from 350 to 10 is +20, so a fraction of 0.25 gives 355. Pitch and
  // roll are set directly from bodyAngle without easing.
  const float d = engine::deltaAngle(y0, localBodyAngle.y);
  const float f = engine::clamp01(engine::time().deltaTime() * TurnSmooth);
  t.setLocalEulerAngles({bodyAngle.x, y0 + f * d, bodyAngle.z});
}

// Unlike TurnAnimation this can lower both flags, and it does not test anim; onUpdate has done so
// before its callers run.
void BodyAnimator::setTurnFlags(bool right, bool left) {
  anim->setBool("TurningRight", right);
  anim->setBool("TurningLeft", left);
}

void BodyAnimator::setMeshesEnabled(bool enabled) {
  // References that have become empty are skipped.
  for (const auto& mesh : meshes)
    if (mesh) mesh->setEnabled(enabled);
}

float BodyAnimator::rootYaw() {
  // Taken from the topmost transform, so it gives the heading of the whole hierarchy, independent
  // of the body's own local yaw when the body is a child.
  return transform().root().eulerAngles().y;
}

}  // namespace Umbral::Player
