/*
 * Moves the player once a frame: onUpdate turns keys or on-screen controls into requests, lets one
 * movement branch (ladder, ground or air) set the velocity in motion.moveDirection, then applies
 * gravity or flight and moves the capsule. The steps here read engine state, hand plain values to
 * PlayerRules and store what comes back, so the order of the steps is what this code itself
 * decides. The ground contact reported by one move picks the branch of the next frame, and
 * contacts recorded in onControllerHit feed the next slope test. Routines handle what lasts longer
 * than a frame: the landing kick, the stance lockout and the removal of the foam.
 */
#include "player/PlayerController.h"

#include <cmath>

#include "engine/animation/ClipPlayer.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflection/Registration.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Joystick.h"
#include "player/PlayerRules.h"
#include "util/Utilities.h"

namespace {

using DeviceType = First_Person_Controller_Manager::DeviceType;
using engine::Key;
using engine::Vec3;
using Landing = PlayerRules::Landing;

// A ceiling farther off than the 3 that CheckDistance gives for a miss is still reported at its
// real distance, up to this length.
constexpr float kHeadroomCastLength = 10;  // m

// Asked again at each call and not kept, so every step follows the configuration published at that
// moment.
DeviceType deviceType() {
  return First_Person_Controller_Manager::Get_CurrentDeviceType();
}

// A float from -range to range, both ends included.
float randomTurn(float range) {
  return Quillmark::Utility::Utilities::Random(engine::Vec2{-range, range});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scene data
// ---------------------------------------------------------------------------------------------

namespace {
// The variable exists for its initialiser, which registers both enums before the component below:
// initialisers in one source file run from top to bottom. The second registration runs only when
// the first returns true.
[[maybe_unused]] const bool kEnums =
    engine::registerEnum<PlayerController::CharacterState>(
        "CharacterState", {{"Stand", PlayerController::CharacterState::Stand},
                           {"Crouch", PlayerController::CharacterState::Crouch},
                           {"Prone", PlayerController::CharacterState::Prone}}) &&
    engine::registerEnum<PlayerController::MovementState>(
        "MovementState", {{"Normal", PlayerController::MovementState::Normal},
                          {"Ladder", PlayerController::MovementState::Ladder}});
}  // namespace

// Initialising this pointer is what registers the component. The quoted names are the ones scene
// data, watch paths and scripts use, so renaming a member is harmless while renaming its string
// breaks them. Fields marked runtimeOnly are state that the steps below write during play, not
// settings to author.
const engine::ComponentType* const PlayerController::kRegistration =
    engine::registerComponent<PlayerController>("PlayerController", [](auto& t) {
      t.doc(
          "The player's locomotion: stance, speed, stamina, ground, slopes, ladders, water, jumps "
          "and falls, moving the CharacterControl on its object.");
      using P = PlayerController;
      // onCreate takes the ScriptManager instance without a check, so it has to exist before the
      // player does.
      t.needs(typeid(Umbral::Systems::ScriptManager),
              "the player takes the look and the cameras from it");
      // The device type picks the source of the run key, the zoom and the movement input, and
      // onStart reads it too.
      t.needs(typeid(First_Person_Controller_Manager),
              "it publishes the configuration, Mobile or PC, and hands the player control");
      t.field("joystick", &P::joystick)
          .doc("The on-screen joystick that walks the player in the Mobile configuration.");
      t.field("runButton", &P::runButton)
          .doc("The object with the run button's LongPressHandler (Mobile).");
      t.field("mouseLook", &P::mouseLook)
          .doc("The camera holder with the MouseLook; its look locks while climbing.");
      t.field("baseKickback", &P::baseKickback)
          .doc("The outer kickback holder of the camera rig, kicked on landings.");
      t.field("weaponKickback", &P::weaponKickback)
          .doc("The inner kickback holder, kicked on landings.");
      t.field("waterParticles", &P::waterParticles)
          .doc("The splash played when the player enters water.");
      t.field("surfaceCheckMask", &P::surfaceCheckMask)
          .layerMask()
          .doc("Layers the ground probe stands on.");
      t.field("slidingMask", &P::slidingMask)
          .layerMask()
          .doc("Layers whose steep slopes make the player slide.");
      // Positive values lower the ground probe below the capsule's bottom and negative ones raise
      // it into the capsule, which is why no range is set.
      t.field("groundCheckOffset", &P::groundCheckOffset).unit("m");
      // A radius of 0 turns the sphere probe off, and IsGrounded then answers from the last move
      // alone.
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
        // Paces the camera holder only; the capsule itself changes height at once.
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
        // Signed: it is added to the vertical velocity, so it must be negative to pull the player
        // down. onCreate doubles it.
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
        // Measured from half the capsule's height below the object's position, see slopeRay.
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
        // The lower bound on the three heights keeps the capsule from shrinking to nothing.
        g.field("normalHeight", &A::normalHeight).range(0.01, 100).unit("m");
        g.field("crouchHeight", &A::crouchHeight).range(0.01, 100).unit("m");
        g.field("proneHeight", &A::proneHeight).range(0.01, 100).unit("m");
        // Camera heights are the local y of the mouseLook holder, not heights above the ground.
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
      // This is the one to watch for sliding: slideStep clears motion.isSliding within the same
      // frame, while this copy lasts until the next slope test.
      t.field("sliding", &P::sliding).runtimeOnly();
      t.field("shakeCamera", &P::shakeCamera).runtimeOnly();
      t.field("steadyArms", &P::steadyArms).runtimeOnly();
      t.field("velMagnitude", &P::velMagnitude).runtimeOnly();
      t.field("movementSpeed", &P::movementSpeed).runtimeOnly();
      // Members of the nested motion state are published flat, under their own names, so a path
      // does not mention motion.
      t.field("moveDirection", &P::motion, &PlayerMotion::moveDirection).runtimeOnly();
      t.field("inputX", &P::inputX).runtimeOnly();
      t.field("inputY", &P::inputY).runtimeOnly();
      t.field("isGrounded", &P::motion, &PlayerMotion::isGrounded).runtimeOnly();
      t.field("slopeNormal", &P::motion, &PlayerMotion::slopeNormal).runtimeOnly();
      t.field("isFalling", &P::motion, &PlayerMotion::isFalling).runtimeOnly();
      t.field("highestPoint", &P::motion, &PlayerMotion::highestPoint).runtimeOnly();
      t.field("fallDistance", &P::motion, &PlayerMotion::fallDistance).runtimeOnly();
      t.field("flyControl", &P::motion, &PlayerMotion::flyControl).runtimeOnly();
      t.field("flyModifier", &P::motion, &PlayerMotion::flyModifier).runtimeOnly();
      t.field("antiSpam", &P::antiSpam).runtimeOnly();
      t.field("gravity", &P::gravity).runtimeOnly();
      t.field("onLadder", &P::motion, &PlayerMotion::onLadder).runtimeOnly();
      t.field("currentStamina", &P::motion, &PlayerMotion::currentStamina).runtimeOnly();
      t.field("staminaRegenWait", &P::motion, &PlayerMotion::staminaRegenWait).runtimeOnly();
      t.field("RunPressed", &P::RunPressed).runtimeOnly();
      t.operation("SetPlayerState", &P::SetPlayerState);
      t.reading("IsGrounded", &P::IsGrounded).reading("GetMovementValue", &P::GetMovementValue);
      t.operation("RestoreStamina", &P::RestoreStamina);
      t.operation("SetPlayerMaxStamina", &P::SetPlayerMaxStamina);
      t.operation("PlayerInWater", &P::PlayerInWater);
      t.operation("SetOnLadder", &P::SetOnLadder);
    });

// ---------------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------------

void PlayerController::onCreate() {
  // Control starts on; while it is off, readMovementInput clears the movement input each frame.
  isControllable = true;
  // May find nothing; landingSteps then looks again at each landing that needs it.
  footsteps = getComponent<LandingFootsteps>();
  scriptManager = &Umbral::Systems::ScriptManager::Instance();
  // Gravity is twice the setting: -9.81 becomes -19.62 m/s2. It is worked out once here, so a
  // later change to baseGravity does not reach it by itself.
  gravity = 2 * controllerSettings.baseGravity;
}

void PlayerController::onStart() {
  // The slope test uses a limit slightly under the capsule's own: a slope limit of 45 gives 44.8.
  // It is read once, so changing the capsule's limit during play does not move it.
  slideAngleLimit = CharacterControl().slopeLimit - 0.2f;
  setUpHeadBob();
  // The player starts with full stamina, from the maximum as it stands at start.
  motion.currentStamina = staminaSettings.playerMaxStamina;
  if (deviceType() != DeviceType::Mobile) return;
  // The on-screen controls are the whole input on Mobile: say once what is missing, then play
  // on without it.
  if (!joystick)
    engine::log().error(
        "NullReferenceError: PlayerController on '{0}' has no joystick: the "
        "player cannot walk in the Mobile configuration",
        gameObject().path());
  // The leading :: is needed because the member of the same name hides the class.
  if (runButton) LongPressHandler = runButton->getComponent<::LongPressHandler>();
  // Catches both a missing button and a button without the handler; readRunKey treats either as a
  // key that is not pressed.
  if (!LongPressHandler)
    engine::log().error(
        "NullReferenceError: PlayerController on '{0}' has no run button with "
        "a LongPressHandler: the player cannot run in the Mobile configuration",
        gameObject().path());
}

// The order matters. Movement input comes after the run key because it withdraws the run request
// while the player is not controllable, and stamina comes after both so that its verdict on the
// request stands when the grounded branch decides on running. Two values are from the frame before
// on purpose: motion.isGrounded, set by the last move, and isRunning, which the stamina step
// charges for.
void PlayerController::onUpdate() {
  sampleVelocity();     // 1: how fast the capsule moved last frame
  readZoomKey();        // 2: zoom held (PC)
  readRunKey();         // 3: run requested, after the stamina gate
  readJumpKey();        // 4: jump held
  readStanceKeys();     // 5: this frame's crouch or prone request
  readMovementInput();  // 6: joystick or axes; nothing while not controllable
  if (controllerFeatures.enableStamina) updateStamina();  // 7: drain and regenerate
  // 8: one movement branch, by movement state and by the previous move's ground contact.
  if (movementState == MovementState::Ladder) {
    ladderBranch();  // 8.1: climb; no stance toggles on a ladder
  } else {
    if (motion.isGrounded)
      groundedBranch();  // 8.2: slope test, running, slide / run-out / walk and jump, bob
    else
      airborneBranch();               // 8.3: fall tracking and air control
    // Requests made in water are dropped, not saved up: readStanceKeys overwrites them in the next
    // frame.
    if (!isInWater) stanceToggles();  // 8.4: crouch and prone, with headroom and lockout
  }
  waterFoam();         // 9: foam while in water
  // Comes before the early return so the stance also takes shape on a ladder or with the collider
  // off, and before the move so the capsule moves at its new height.
  applyStanceShape();  // 10: the stance shapes the capsule and moves the camera towards it
  // 11: on a ladder, or with the capsule's collider off (a ragdoll), nothing else moves it.
  if (movementState == MovementState::Ladder || !CharacterControl().enabled()) return;
  // A jump made in step 8 already loses one frame of gravity here before it moves. On the ground
  // the pull does not pile up, because the ground step writes the whole velocity afresh each
  // frame.
  applyVerticalMotion();                             // 12: gravity (or flight) before the move
  moveCapsule();                                     // 13: move; the below flag grounds
  // Must follow the move, since the switch asks IsGrounded and that falls back on the contact just
  // recorded.
  if (controllerFeatures.enableFly) flightSwitch();  // 14: flight on or off
}

// Keeps the height of one airborne frame for the next, which fallTrackingAndAirControl compares to
// tell where a fall began. It has to run after onUpdate, or both positions would be the same by
// the time they are compared.
void PlayerController::onLateUpdate() {
  motion.lastPosition = motion.currPosition;
}

// The mover is held through a reference that turns null when the component is destroyed. It is
// then looked up again, so a replaced mover is picked up without restarting the player. Callers
// should not keep the returned reference beyond the step they are in.
engine::CharacterControl& PlayerController::CharacterControl() {
  if (engine::CharacterControl* live = m_characterControl.get()) return *live;
  m_characterControl = getComponent<engine::CharacterControl>();
  return *m_characterControl;  // NullReferenceError when the player has no capsule mover
}

// ---------------------------------------------------------------------------------------------
// Steps 1-7: sampling, keys, input, stamina
// ---------------------------------------------------------------------------------------------

void PlayerController::sampleVelocity() {
  // The full three-dimensional speed, vertical part included. The head bob and the water foam both
  // work from this sample, not from the move made later in the frame.
  velMagnitude = glm::length(CharacterControl().velocity());
}

void PlayerController::readZoomKey() {
  const engine::Input& in = engine::input();
  // Without a mouse, or on another device, the zoom keeps its last state.
  if (deviceType() != DeviceType::PC || !in.mousePresent()) return;
  // Works on the press and release edges, so the flag stays set for as long as the button is down.
  if (in.getMouseButtonDown(1))
    ZoomPressed = true;
  else if (in.getMouseButtonUp(1))
    ZoomPressed = false;
}

// The raw key is only half the answer: the rule also gets last frame's RunPressed and the stamina
// left, so an exhausted player's request can be refused while the key is held. With no known
// device the key counts as up.
void PlayerController::readRunKey() {
  if (!controllerFeatures.enableRun) return;
  bool key = false;
  const DeviceType device = deviceType();
  if (device == DeviceType::Mobile) {
    if (const ::LongPressHandler* press = LongPressHandler.get()) key = press->IsLongPressActive();
  } else if (device == DeviceType::PC) {
    key = engine::input().keyboardPresent() && engine::input().getKey(Key::LeftShift);
  }
  RunPressed = PlayerRules::runRequest(key, RunPressed, controllerFeatures.enableStamina,
                                       motion.currentStamina);
}

// The flag follows the key as long as it is held, so a held key can jump again at the next ground
// step. Whether the player may jump at all is left to jump(), which also looks at isControllable.
void PlayerController::readJumpKey() {
  const engine::Input& in = engine::input();
  if (!controllerFeatures.enableJump || !in.keyboardPresent()) return;
  if (in.getKeyDown(Key::Space))
    JumpPressed = true;
  else if (in.getKeyUp(Key::Space))
    JumpPressed = false;
}

// The prone timer is carried from frame to frame through proneTimeStart, so the rule has to run
// every frame, even with no key down. Without a keyboard it runs with both keys up.
void PlayerController::readStanceKeys() {
  const engine::Input& in = engine::input();
  const bool keyboard = in.keyboardPresent();
  const auto requests = PlayerRules::stanceRequests(
      keyboard && (in.getKeyDown(Key::LeftControl) || in.getKeyDown(Key::RightControl)),
      keyboard && in.getKeyDown(Key::P), proneTimeStart, controllerSettings.consoleToProneTime);
  // Both requests last one frame and are overwritten here whether or not stanceToggles used them.
  CrouchPressed = requests.crouch;
  PronePressed = requests.prone;
  proneTimeStart = requests.proneTimeStart;
}

void PlayerController::readMovementInput() {
  // Everything is zeroed, the run request included; otherwise a player who loses control while
  // walking would keep going on the last input.
  if (!isControllable) {
    RunPressed = false;
    inputX = inputY = 0;
    inputMovement = {0, 0};
    return;
  }
  switch (deviceType()) {
    case DeviceType::Mobile:
      // A missing joystick leaves the axes as they were.
      if (const engine::Joystick* stick = joystick.get()) {
        inputX = stick->horizontal();
        inputY = stick->vertical();
      }
      break;
    case DeviceType::PC:
      inputX = engine::input().getAxis("Horizontal");
      inputY = engine::input().getAxis("Vertical");
      break;
    default:
      return;  // no known device: the input keeps its last value
  }
  // Repeats the two axes as one vector, which the ground step and the slide read; flight and air
  // control read inputX and inputY. The two forms must stay equal.
  inputMovement = {inputX, inputY};
}

// `isRunning` is what the running rule last set, in an earlier frame.
void PlayerController::updateStamina() {
  // The rule may also take back RunPressed, which is why this runs before the grounded branch
  // turns the request into isRunning.
  const PlayerRules::Stamina s = PlayerRules::staminaStep(
      isRunning, isInWater, RunPressed, motion.currentStamina, motion.staminaRegenWait,
      staminaSettings, engine::time().deltaTime());
  motion.currentStamina = s.stamina;
  motion.staminaRegenWait = s.regenWait;
  RunPressed = s.runPressed;
}

// The maximum goes to the rule along with the amount, and the wait before regeneration is left as
// it is.
void PlayerController::RestoreStamina(float stamina) {
  motion.currentStamina = PlayerRules::restoredStamina(motion.currentStamina, stamina,
                                                       staminaSettings.playerMaxStamina);
}

// Also refills: a player at 40 of 100 given a maximum of 150 has 150 of 150. Lowering the maximum
// brings the stamina down with it, so it cannot be left above the new limit.
void PlayerController::SetPlayerMaxStamina(float maxStamina) {
  staminaSettings.playerMaxStamina = maxStamina;
  motion.currentStamina = maxStamina;
}

// ---------------------------------------------------------------------------------------------
// Step 8: the movement branches
// ---------------------------------------------------------------------------------------------

// No gravity, no sideways motion, no stance change or jump: only the climb, and a fall that
// starts from the last height on the ladder.
void PlayerController::ladderBranch() {
  // The running rule is not asked on a ladder, and a stale true here would have the next stamina
  // step charge the climb as a run.
  isRunning = false;
  motion.highestPoint = transform().position().y;
  idleHeadBob();                 // whatever the camera shake and steadyArms say
  if (!motion.onLadder) return;  // at the ladder but not on it: hanging still
  engine::CharacterControl& capsule = CharacterControl();
  // With the collider off, as for a ragdoll, the climb must not move the capsule either.
  if (!capsule.enabled()) return;
  // The direction is a whole number, so a half-pushed stick climbs at full speed: up at 2 m/s over
  // a 0.02 s frame is 0.04 m.
  const float climb = static_cast<float>(PlayerRules::climbDirection(inputY)) *
                      basicSettings.climbSpeed * engine::time().deltaTime();
  // The only move of the frame on a ladder, as onUpdate returns before its own. The flag tells
  // whether the climb reached the floor, so a player who then leaves the ladder starts in the
  // right branch.
  motion.isGrounded = (capsule.Move(engine::kUp * climb) & engine::kCollidedBelow) != 0;
}

// The slope test comes first because its result picks the step below, and running is decided
// before the ground step because the speed depends on it. The slide leaves its velocity in
// motion.slideDirection, and that is what keeps the run-out going once the slope ends.
void PlayerController::groundedBranch() {
  slopeTest();  // 8.2.1: is the ground too steep to stand on?
  isRunning = PlayerRules::isRunning(characterState, isInWater, isControllable, RunPressed, inputY,
                                     ZoomPressed);  // 8.2.2
  // 8.2.3: exactly one of the slide, its run-out and the ground step.
  if (motion.isSliding)
    slideStep();
  else if (PlayerRules::runningOut(motion.slideDirection, slidingSettings))
    slideRunOut();
  else
    groundStep();
  if (!shakeCamera) headBob();  // 8.2.4
}

// isRunning is not touched here, so in the air it keeps the answer of the last ground frame, and
// the stamina step goes on using that.
void PlayerController::airborneBranch() {
  fallTrackingAndAirControl();
  if (!shakeCamera) idleHeadBob();
  // Set last: the tracking above needs to see false in the first airborne frame to know that the
  // fall is just beginning.
  motion.isFalling = true;
}

void PlayerController::stanceToggles() {
  // antiSpam is the lockout that AntiSpam raises for a short time after a request.
  if (!isControllable || antiSpam) return;
  // Each request that passes starts the lockout, whether or not the stance changed.
  auto request = [this](PlayerRules::StanceChange change) {
    // The cast is made only for changes that need headroom. Without enough of it the stance stays,
    // but the lockout still starts.
    if (!change.needsRoom || CheckDistance() > PlayerRules::kStandingRoom)
      characterState = change.to;
    startRoutine(AntiSpam());
  };
  if (CrouchPressed && !motion.flyControl && controllerFeatures.enableCrouch)
    request(PlayerRules::crouchRequest(characterState));
  // Tested after crouch, so with both requests in one frame this one starts from the stance that
  // crouch has just left.
  if (PronePressed && !motion.flyControl && controllerFeatures.enableProne)
    request(PlayerRules::proneRequest(characterState));
}

// The landing is settled first, then the whole velocity is written, and only then may a jump
// replace its vertical part; a jump made any earlier would be overwritten. The last movementSpeed
// goes back into the rule so that speed can change over several frames, and it stays in use for
// air control after take-off.
void PlayerController::groundStep() {
  landingCheck();
  movementSpeed =
      PlayerRules::groundSpeed(characterState, ZoomPressed, isInWater, isRunning, movementSpeed,
                               basicSettings, engine::time().deltaTime());
  motion.moveDirection = PlayerRules::groundDirection(transform().rotation(), inputMovement,
                                                      antiBumpFactor, movementSpeed);
  jump();
}

void PlayerController::landingCheck() {
  // The flag makes a landing count once, in the first ground step after being airborne. A top of 6
  // and a last airborne height of 2.5 give a fall of 3.5 m, and the rule sorts that into hard,
  // soft or neither, which passes in silence.
  if (!motion.isFalling) return;
  // The fall ends at the last airborne frame's height; a landing gives only feedback.
  motion.fallDistance = motion.highestPoint - motion.currPosition.y;
  const Landing landing = PlayerRules::landing(motion.fallDistance, motion.fallDamageThreshold,
                                               controllerSettings.minFallDistance);
  if (landing == Landing::Hard) {
    ApplyFallingDamage(motion.fallDistance);
  } else if (landing == Landing::Soft) {
    landingSteps();
    const PlayerRules::Kick kick =
        PlayerRules::landingKick(landing, randomTurn(PlayerRules::kickTurnRange(landing)));
    landingKick(kick.offset, kick.time);
  }
  motion.isFalling = false;
}

// A hard landing plays steps only in the stances the rule names, unlike a soft one, which plays
// them in any stance. The view is kicked in either case.
void PlayerController::ApplyFallingDamage(float /*fallDistance*/) {
  if (PlayerRules::landingSteps(Landing::Hard, characterState)) landingSteps();
  const PlayerRules::Kick kick = PlayerRules::landingKick(
      Landing::Hard, randomTurn(PlayerRules::kickTurnRange(Landing::Hard)));
  landingKick(kick.offset, kick.time);
}

void PlayerController::landingSteps() {
  // Looked up again while missing: a footsteps component added after the controller counts.
  if (!footsteps) footsteps = getComponent<LandingFootsteps>();
  // Landings are silent on a player without the component.
  if (LandingFootsteps* steps = footsteps.get()) steps->OnJump();
}

// Both holders are needed, since the routine reads them without a check. What is missing is
// reported once, so that repeated landings do not fill the log.
void PlayerController::landingKick(Vec3 offset, float time) {
  if (baseKickback && weaponKickback) {
    startRoutine(ApplyKickback(offset, time));
    return;
  }
  if (kickbackMissingReported) return;
  kickbackMissingReported = true;
  engine::log().error(
      "NullReferenceError: PlayerController on '{0}' needs both baseKickback and "
      "weaponKickback: landings do not kick the view",
      gameObject().path());
}

// Turns both kickback holders towards one rotation over the given time. The target is the outer
// holder's start turned by the offset, and the inner holder goes to that same rotation from its
// own start. The routine ends there and does not turn them back.
engine::Routine PlayerController::ApplyKickback(Vec3 offset, float time) {
  // The holders are read through their references at every step, so a holder destroyed
  // during the kick ends it with an error line instead of being written after its end.
  const engine::Quat s = baseKickback->transform().localRotation();
  const engine::Quat sw = weaponKickback->transform().localRotation();
  const engine::Quat e = s * engine::quatFromEuler(offset);
  float t = 0;
  // With a time of 0.1 s and frames of 0.04 s, t goes 0.4, 0.8, 1.2, so three rotations are
  // written. The test sits at the end so that the step reaching 1 is still written.
  for (;;) {
    // No time at all reaches the end at once, rather than dividing by zero.
    t = time > 0 ? t + engine::time().deltaTime() / time : 1;
    baseKickback->transform().setLocalRotation(engine::slerp(s, e, t));
    weaponKickback->transform().setLocalRotation(engine::slerp(sw, e, t));
    co_await engine::NextFrame{};
    if (t >= 1) break;
  }
}

// Called at the end of a ground step, so there is no jumping during a slide, its run-out or in the
// air.
void PlayerController::jump() {
  switch (PlayerRules::jumpAction(isControllable, JumpPressed,
                                  movementState == MovementState::Ladder, characterState)) {
    case PlayerRules::JumpAction::None:
      return;
    case PlayerRules::JumpAction::Jump:
      // With stamina switched off a jump costs nothing; otherwise it also sets the wait before
      // regeneration.
      if (controllerFeatures.enableStamina) {
        const PlayerRules::Stamina s =
            PlayerRules::jumpCost(isInWater, motion.currentStamina, staminaSettings);
        motion.currentStamina = s.stamina;
        motion.staminaRegenWait = s.regenWait;
      }
      // Only the vertical part changes: the ground step's horizontal velocity carries on.
      if (isInWater) {
        // Gets the same doubled gravity that applyVerticalMotion applies, so the height setting is
        // weighed against the pull that will act on the jump. Water jumps make no sound.
        motion.moveDirection.y = PlayerRules::jumpSpeed(basicSettings.waterJumpHeight, gravity);
      } else {
        motion.moveDirection.y = PlayerRules::jumpSpeed(basicSettings.jumpHeight, gravity);
        playJumpSound();
      }
      return;
    case PlayerRules::JumpAction::StandUp:
      // Crouched or prone the key stands the player up, given room; a held key jumps from the
      // next ground step on.
      if (CheckDistance() > PlayerRules::kStandingRoom) {
        // The lockout keeps a crouch or prone request from undoing this straight away. Unlike in
        // stanceToggles, it starts only when the player did stand up.
        characterState = CharacterState::Stand;
        startRoutine(AntiSpam());
      }
      return;
  }
}

void PlayerController::playJumpSound() {
  // The empty list has to be ruled out here, as there would be no valid index to draw.
  if (!controllerFeatures.enableJumpSounds || jumpSounds.empty()) return;
  // Relies on Range leaving out its upper bound: three sounds give 0, 1 or 2.
  const int i = random.Range(0, static_cast<int>(jumpSounds.size()));
  Quillmark::Utility::Utilities::PlayOneShot2D(transform().position(),
                                               jumpSounds[static_cast<size_t>(i)], jumpVolume);
}

// Either clip player may be missing, and each is set up without the other. Speeds are set per
// clip, and the idle clips keep their own.
void PlayerController::setUpHeadBob() {
  if (engine::ClipPlayer* camera = cameraHeadBob.cameraAnimations.get()) {
    camera->setWrapMode(engine::WrapMode::Loop);
    camera->setSpeed(cameraHeadBob.cameraWalk, cameraHeadBob.walkAnimSpeed);
    camera->setSpeed(cameraHeadBob.cameraRun, cameraHeadBob.runAnimSpeed);
  }
  if (engine::ClipPlayer* arms = armsHeadBob.armsAnimations.get()) {
    arms->setWrapMode(engine::WrapMode::Loop);
    // Nothing plays on the arms until the first cross-fade asks for a clip.
    arms->stop();
    arms->setSpeed(armsHeadBob.armsWalk, armsHeadBob.walkAnimSpeed);
    arms->setSpeed(armsHeadBob.armsRun, armsHeadBob.runAnimSpeed);
    arms->setSpeed(armsHeadBob.armsBreath, armsHeadBob.breathAnimSpeed);
  }
}

void PlayerController::headBob() {
  const CameraHeadBob& c = cameraHeadBob;
  const ArmsHeadBob& a = armsHeadBob;
  // The measured speed chooses the clip, not the key, so a player running against a wall does not
  // bob as if moving freely.
  switch (PlayerRules::groundBob(steadyArms, isRunning, velMagnitude, basicSettings.walkSpeed,
                                 basicSettings.crouchSpeed)) {
    case PlayerRules::Bob::Idle:
      crossFadeBob(a.armsIdle, c.cameraIdle);
      break;
    case PlayerRules::Bob::Run:
      crossFadeBob(a.armsRun, c.cameraRun);
      break;
    case PlayerRules::Bob::Walk:
      crossFadeBob(a.armsWalk, c.cameraWalk);
      break;
    case PlayerRules::Bob::Breath:
      // The arms breathe while the camera has no clip of its own for it and stays on idle.
      crossFadeBob(a.armsBreath, c.cameraIdle);
      break;
    // No new request is made, so the clip now playing goes on.
    case PlayerRules::Bob::Keep:
      break;
  }
}

void PlayerController::idleHeadBob() {
  crossFadeBob(armsHeadBob.armsIdle, cameraHeadBob.cameraIdle);
}

// Asked again every frame its condition holds: a cross-fade to the clip already playing
// neither restarts it nor its fade.
void PlayerController::crossFadeBob(const std::string& armsClip, const std::string& cameraClip) {
  if (engine::ClipPlayer* arms = armsHeadBob.armsAnimations.get()) arms->crossFade(armsClip);
  if (engine::ClipPlayer* camera = cameraHeadBob.cameraAnimations.get())
    camera->crossFade(cameraClip);
}

void PlayerController::fallTrackingAndAirControl() {
  const Vec3 p = transform().position();
  // Ground frames do not write this, so at touchdown it still holds the last airborne height, the
  // one landingCheck measures the fall to.
  motion.currPosition = p;
  // From the top of the arc, or from where the player left the ground without rising.
  motion.highestPoint =
      PlayerRules::fallStart(motion.isFalling, motion.highestPoint, p.y, motion.lastPosition.y);
  // Without air control the velocity from take-off carries on, changed only by gravity and
  // ricochets. With it, movementSpeed is still the speed of the last ground step.
  if (controllerFeatures.airControl)
    motion.moveDirection = PlayerRules::airVelocity(transform().rotation(), motion.moveDirection,
                                                    inputX, inputY, movementSpeed);
}

// ---------------------------------------------------------------------------------------------
// Ground contact, slopes and sliding
// ---------------------------------------------------------------------------------------------

PlayerController::Probe PlayerController::groundProbe() {
  // At y 1 with centre 0, height 2 and offset 0.1, the probe sits at y -0.1. The capsule's centre
  // is added along the world axes, without the object's rotation.
  engine::CharacterControl& capsule = CharacterControl();
  const Vec3 centre = transform().position() + capsule.center -
                      Vec3{0, capsule.height() / 2 + groundCheckOffset, 0};
  return {.from = centre, .radius = groundCheckRadius};
}

PlayerController::Probe PlayerController::slopeRay() {
  // The ray starts at the capsule's nominal bottom: the object's position less half the
  // height, whatever the centre.
  const Vec3 p = transform().position();
  return {.from = {p.x, p.y - CharacterControl().height() / 2, p.z},
          .direction = engine::kDown,
          .length = slidingSettings.slideRayLength};
}

// The sphere starts at the feet, not at the head, so the distance found is measured from the
// capsule's bottom. PlayerRules::kStandingRoom has to be understood the same way, as room for the
// whole body and not as clearance above it.
PlayerController::Probe PlayerController::headroomCast() {
  return {.from = capsuleBottom(),
          .direction = transform().up(),
          .radius = CharacterControl().radius(),
          .length = kHeadroomCastLength};
}

// Can be true before the capsule touches down, as the sphere may reach below it. onUpdate does not
// use this to choose its branch; it goes by the contact of the last move alone.
bool PlayerController::IsGrounded() {
  const Probe probe = groundProbe();
  if (probe.radius > 0 && engine::physics::checkSphere(probe.from, probe.radius, slidingMask))
    return true;
  return motion.isGrounded;
}

void PlayerController::slopeTest() {
  bool rayHit = false, rayOnContact = false;
  engine::RaycastHit hit;
  // A recorded contact stays until another replaces it and may be from an earlier place, so the
  // ray checks what lies below the player now. With no contact yet there is no ray, and the rule
  // is told so.
  if (colliderHit) {
    const Probe ray = slopeRay();
    // The capsule's ground contact answers the ray where it is sure to give the same hit.
    rayHit = CharacterControl().groundRay(ray.from, ray.length, slidingMask, hit) ||
             engine::physics::raycast(ray.from, ray.direction, hit, ray.length, slidingMask,
                                      engine::QueryTriggers::Ignore);
    // A recorded contact whose object is gone cannot be compared: no slide this frame.
    const engine::GameObject* contact = colliderHitObject.get();
    // Compares the objects and not just the fact of a hit: the contact's normal says something
    // about the ground only if the ray met the same object.
    rayOnContact = rayHit && hit.collider && contact && hit.gameObject == contact;
  }
  const PlayerRules::Slope slope =
      PlayerRules::slopeFrom(colliderHit.has_value(), colliderHit ? colliderHit->normal : Vec3{},
                             rayHit, rayOnContact, hit.normal, slideAngleLimit);
  motion.slopeNormal = slope.normal;
  motion.isSliding = slope.slides;
  // Copied because slideStep clears the original later in this frame.
  sliding = motion.isSliding;
}

void PlayerController::slideStep() {
  // This also takes the sting out of a fall that ends on a steep slope. The landing is settled
  // only at the next ground step, and by then the top is the slide's height: sliding from a last
  // airborne height of 4 down to 1 gives 1 - 4 = -3 m.
  motion.highestPoint = transform().position().y;  // no fall is measured while sliding
  motion.moveDirection =
      PlayerRules::slideVelocity(motion.moveDirection, motion.slopeNormal, inputMovement.x,
                                 slidingSettings, engine::time().deltaTime());
  // Remembered for the run-out, which starts from this velocity when the ground levels off.
  motion.slideDirection = motion.moveDirection;
  // Each slope test has to establish the slide anew, so it cannot outlast the slope if the player
  // leaves the ground.
  motion.isSliding = false;  // only `sliding` keeps this frame's result
}

// The slide's velocity fades here frame by frame until the rule says it is spent. Until then it
// replaces the movement input entirely, and there is no walking or jumping.
void PlayerController::slideRunOut() {
  motion.slideDirection = PlayerRules::runOutVelocity(motion.slideDirection, slidingSettings,
                                                      engine::time().deltaTime());
  motion.moveDirection = motion.slideDirection;
}

// Called while the capsule is moving, possibly several times in one move, and the last contact is
// the one that stays recorded. motion.isGrounded still holds the previous move's result at this
// point, since moveCapsule sets it after Move returns. For the push, the rule is told whether
// there is a body at all and must refuse when there is none, because the body is used right after.
void PlayerController::onControllerHit(const engine::ControllerHit& c) {
  // 1. Walls, overhangs and ceilings met in the air deflect the velocity from the next frame
  //    on; the move in progress goes on as it was.
  if (PlayerRules::ricochets(c.normal, motion.isGrounded, controllerFeatures.enableWallRicochet))
    motion.moveDirection =
        PlayerRules::ricochet(motion.moveDirection, c.normal, controllerSettings.wallRicochetCap);
  // 2. The contact is recorded for the slope test.
  colliderHit = c;
  // Kept beside the contact as a reference that turns null when the object is destroyed, so the
  // slope test never compares against an object that is gone.
  colliderHitObject = c.gameObject;
  // 3. Loose bodies are pushed, unless the player only stands on them.
  if (c.collider && PlayerRules::pushes(c.controller->collisionFlags(), c.rigidbody != nullptr,
                                        c.rigidbody && c.rigidbody->isKinematic))
    c.rigidbody->setVelocity(PlayerRules::pushVelocity(c.moveDirection, basicSettings.pushSpeed));
}

// ---------------------------------------------------------------------------------------------
// Steps 9-14 and the stance
// ---------------------------------------------------------------------------------------------

void PlayerController::PlayerInWater(float top) {
  const Vec3 p = transform().position();
  const Vec3 at{p.x, top, p.z};
  if (!foamParticles && waterParticles) {
    // Copies come from scene data: the template must be an object marked "template" (or under
    // one). Without a template nothing foams; a template that cannot be copied is told once.
    try {
      // If the copy fails the reference stays null, so the next call tries again; only the message
      // is limited to one.
      foamParticles = &engine::instantiate(*waterParticles, at, transform().rotation());
    } catch (const engine::ArgumentError& e) {
      if (!foamTemplateReported)
        engine::log().error("ArgumentError: PlayerController on '{0}': no water foam: {1}",
                            gameObject().path(), e.what());
      foamTemplateReported = true;
    }
  }
  if (engine::ParticleSystem* foam = foamParticles.get()) foam->transform().setPosition(at);
}

void PlayerController::waterFoam() {
  engine::ParticleSystem* foam = foamParticles.get();
  // Once removal is under way the foam is left alone, or it could be played again or given a
  // second removal routine.
  if (!foam || isFoamRemoved) return;
  // The rule learns whether the foam is playing already, so it can answer Keep instead of starting
  // or stopping it every frame.
  switch (PlayerRules::foamStep(isInWater, ladderReady, velMagnitude, foam->isPlaying())) {
    case PlayerRules::Foam::Remove:
      // The particles already out live on; the object goes 2 s later.
      foam->stop();
      startRoutine(RemoveFoam());
      isFoamRemoved = true;
      break;
    case PlayerRules::Foam::Play:
      foam->play();
      break;
    case PlayerRules::Foam::Stop:
      foam->stop();
      break;
    case PlayerRules::Foam::Keep:
      break;
  }
}

engine::Routine PlayerController::RemoveFoam() {
  co_await engine::WaitSeconds{2};
  // Looked up after the wait, as the foam may have been destroyed in those two seconds.
  if (engine::ParticleSystem* foam = foamParticles.get()) destroy(foam->gameObject());
  // Emptied at once so that the next PlayerInWater makes a new foam, whenever the destruction
  // takes effect. The flag is cleared after it, which lets waterFoam work again.
  foamParticles.reset();
  isFoamRemoved = false;
}

// Running every frame is what lets other code simply assign characterState and leave the capsule
// and camera to follow.
void PlayerController::applyStanceShape() {
  applyShape(characterState, false);
}

// The capsule takes the stance's shape at once; the camera holder follows gradually (on the
// smoothed frame time) or, when `cameraAtOnce`, jumps there.
void PlayerController::applyShape(CharacterState stance, bool cameraAtOnce) {
  const PlayerRules::StanceShape shape =
      PlayerRules::stanceShape(stance, controllerAdjustments, controllerSettings);
  engine::CharacterControl& capsule = CharacterControl();
  capsule.setHeight(shape.height);
  capsule.setCenter(shape.center);
  // The threshold belongs to the stance. landingCheck runs earlier in the frame, so a landing is
  // judged by the stance last shaped, not by a change made in the same frame.
  motion.fallDamageThreshold = shape.fallDamageThreshold;
  if (engine::Transform* cam = mouseLook.get()) {
    Vec3 p = cam->localPosition();
    // At 3 m/s and 0.02 s a frame the holder moves 0.06 m, so going from 0.8 to 0.3 takes nine
    // frames, the last one shorter because moveTowards stops at its target.
    p.y = cameraAtOnce ? shape.cameraHeight
                       : engine::moveTowards(
                             p.y, shape.cameraHeight,
                             basicSettings.stateChangeSpeed * engine::time().smoothDeltaTime());
    cam->setLocalPosition(p);
  }
}

// Flight replaces gravity rather than adding to it. Otherwise the velocity changes before the
// move: -19.62 m/s2 over 0.02 s takes about 0.39 m/s off the upward speed.
void PlayerController::applyVerticalMotion() {
  if (motion.flyControl)
    flightStep();
  else
    motion.moveDirection.y += gravity * engine::time().deltaTime();
}

void PlayerController::moveCapsule() {
  // The velocity is in metres per second and is scaled to this frame here. A ricochet during the
  // call changes moveDirection but not the distance already passed in, so it shows from the next
  // frame.
  const int flags = CharacterControl().Move(motion.moveDirection * engine::time().deltaTime());
  motion.isGrounded = (flags & engine::kCollidedBelow) != 0;
}

void PlayerController::flightStep() {
  const PlayerRules::Flight f =
      PlayerRules::flightStep(motion.flyModifier, inputX, inputY, transform().rotation(),
                              motion.moveDirection, engine::time().deltaTime());
  // The modifier is carried over so the flight can build on the frame before, and the direction is
  // kept for flightSwitch after the move.
  motion.flyModifier = f.modifier;
  motion.flyDirection = f.direction;
  motion.moveDirection = f.velocity;
}

// Decides for the next frame: gravity or flight has already been applied in this one. While flight
// is on, stanceToggles also ignores crouch and prone.
void PlayerController::flightSwitch() {
  const PlayerRules::FlightSwitch f = PlayerRules::flightSwitch(IsGrounded(), motion.flyDirection);
  motion.flyControl = f.flyControl;
  motion.flyDirection = f.flyDirection;
}

float PlayerController::CheckDistance() {
  const Probe cast = headroomCast();
  engine::RaycastHit hit;
  if (engine::physics::sphereCast(cast.from, cast.radius, cast.direction, hit, cast.length,
                                  surfaceCheckMask))
    return hit.distance;
  // A miss counts as free headroom, so this value has to stay above PlayerRules::kStandingRoom, or
  // nobody could stand up under an open sky.
  return 3;
}

engine::Vec3 PlayerController::capsuleBottom() {
  engine::CharacterControl& capsule = CharacterControl();
  // Follows the capsule's centre, unlike slopeRay: at y 1 with height 1 and centre -0.5 the bottom
  // is at 0, while the slope ray starts at 0.5.
  return transform().position() + capsule.center - Vec3{0, capsule.height() / 2, 0};
}

// Stance requests are ignored until the wait is over; standing up with the jump key does not look
// at this flag.
engine::Routine PlayerController::AntiSpam() {
  antiSpam = true;
  co_await engine::WaitSeconds{spamWaitTime};
  antiSpam = false;
}

// Crouch and prone take their whole shape at once, camera included; standing up only sets the
// stance, and the next stance-shape step raises the capsule and the camera gradually.
void PlayerController::SetPlayerState(CharacterState state) {
  // Neither headroom nor the lockout is checked here, so the caller has to know that the stance
  // fits. The shape is applied before the stance is stored, and the next onUpdate applies the same
  // one again.
  if (state != CharacterState::Stand) applyShape(state, true);
  characterState = state;
}
