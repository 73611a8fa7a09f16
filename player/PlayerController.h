#pragma once
// The player controller: once per frame it reads input, updates stance, speed and stamina,
// works out the player's velocity and moves the capsule by it. Other components read its public
// state in their own updates.
//
// Contents: enumerations; settings groups; designer fields; public state; public operations;
// hooks; the per-frame steps (in update order); private state. The moving state is one
// copyable struct (`PlayerMotion`, PlayerMotion.h), the rules the steps apply are pure
// functions (PlayerRules.h).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/First_Person_Controller_Manager.h"
#include "controls/LongPressHandler.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/CharacterControl.h"
#include "engine/physics/Layers.h"
#include "player/PlayerMotion.h"
#include "player/PlayerSeams.h"
#include "shell/ScriptManager.h"
#include "shell/Singleton.h"
#include "util/RandomHelper.h"

namespace engine {
struct ComponentType;
class AudioClip;
class ClipPlayer;
class Joystick;
class ParticleSystem;
}  // namespace engine

class PlayerController : public Singleton<PlayerController>, public Controllable {
 public:
  enum class CharacterState : int32_t { Stand = 0, Crouch = 1, Prone = 2 };
  enum class MovementState : int32_t { Normal = 0, Ladder = 1 };

  // --- Settings groups ---
  struct BasicSettings {
    float walkSpeed = 3;           // m/s
    float runSpeed = 7;            // m/s
    float crouchSpeed = 2;         // m/s, also standing with zoom held
    float proneSpeed = 1;          // m/s
    float inWaterSpeed = 2;        // m/s
    float climbSpeed = 1.5f;       // m/s, on ladders
    float pushSpeed = 2;           // m/s given to bodies the capsule pushes
    float jumpHeight = 7;          // m the jump peaks above take-off
    float waterJumpHeight = 5;     // m
    float stateChangeSpeed = 3;    // m/s the camera height follows the stance at
    float runTransitionSpeed = 8;  // m/s² the ground speed rises to runSpeed at
  };
  struct ControllerFeatures {
    bool enableJump = true;
    bool enableRun = true;
    bool enableCrouch = true;
    bool enableProne = true;
    bool enableSliding = false;  // stored for designers; nothing reads it
    bool airControl = false;
    bool enableFly = false;
    bool enableWallRicochet = true;
    bool enableStamina = false;
    bool enableJumpSounds = false;
  };
  struct ControllerSettings {
    // Half the vertical acceleration; negative pulls down. -9.81 gives a fall of twice earth's
    // gravity, which keeps jumps and drops snappy.
    float baseGravity = -9.81f;
    float inputSmoothing = 3;         // stored for designers; nothing reads it
    float minFallDistance = 0.5f;     // m: shortest fall with a soft landing reaction
    float fallDamageMultiplier = 5;   // stored for designers; nothing reads it
    float standFallTreshold = 8;      // m: a longer fall standing lands hard
    float crouchFallTreshold = 4;     // m: the same crouched or prone
    float consoleToProneTime = 0.5f;  // > 0: a prone press is followed by a crouch request
    float wallRicochetCap = 0.2f;     // least speed factor of a wall ricochet
  };
  struct SlidingSettings {
    float slideRayLength = 1;             // m
    float sphereCastRadius = 0.2f;        // stored for designers; nothing reads it
    float maxSlideSpeed = 20;             // m/s
    float slideFriction = 2;              // strength of the downhill push
    float slideSpeedIncrease = 5;         // m/s²
    float maxAdditionalFriction = 1;      // m/s: the run-out ends below this speed
    float additionalFrictionSpeed = 100;  // m/s²: deceleration of the run-out
    float slideControlMultiplier = 1;     // weight of the input while sliding
    bool slideControl = true;             // input steers while sliding
  };
  struct PlayerStamina {
    float playerMaxStamina = 1;
    float staminaRegenSpeed = 1;   // per s
    float runExhaustionSpeed = 1;  // per s
    float jumpExhaustion = 1;
    float waterJumpExhaustion = 1;
    float regenerateAfter = 2;  // s
    bool autoRegenerate = true;
  };
  // Ladder automation values: stored for designers; nothing reads them.
  struct ControllerAutoMove {
    float globalAutoMove = 10;
    float climbUpAutoMove = 15;
    float climbDownAutoMove = 10;
    float climbFinishAutoMove = 10;
    float globalAutoLook = 3;
    float climbUpAutoLook = 3;
    float climbDownAutoLook = 3;
  };
  struct ControllerAdjustments {
    float normalHeight = 2;              // m, capsule standing
    float crouchHeight = 1.4f;           // m
    float proneHeight = 0.6f;            // m
    float camNormalHeight = 0.9f;        // m, camera holder's local height standing
    float camCrouchHeight = 0.2f;        // m
    float camProneHeight = -0.4f;        // m
    engine::Vec3 normalCenter{0, 0, 0};  // capsule centre, relative to the player object
    engine::Vec3 crouchCenter{0, -0.3f, 0};
    engine::Vec3 proneCenter{0, -0.7f, 0};
  };
  struct CameraHeadBob {
    engine::Ref<engine::ClipPlayer> cameraAnimations;
    std::string cameraIdle = "CameraIdle";
    std::string cameraWalk = "CameraWalk";
    std::string cameraRun = "CameraRun";
    float walkAnimSpeed = 1;
    float runAnimSpeed = 1;
  };
  struct ArmsHeadBob {
    engine::Ref<engine::ClipPlayer> armsAnimations;
    std::string armsIdle = "ArmsIdle";
    std::string armsBreath = "ArmsBreath";
    std::string armsWalk = "ArmsWalk";
    std::string armsRun = "ArmsRun";
    float walkAnimSpeed = 1;
    float runAnimSpeed = 1;
    float breathAnimSpeed = 1;
  };

  // --- Designer fields ---
  engine::Ref<engine::Joystick> joystick;     // movement input on Mobile
  engine::Ref<engine::GameObject> runButton;  // on Mobile its LongPressHandler is the run key
  engine::Ref<engine::Transform> mouseLook;   // the camera holder; its height follows the stance
  // The camera rig's two kickback holders (StabilizeKickback), which landings kick.
  engine::Ref<KickbackHolder> baseKickback;
  engine::Ref<KickbackHolder> weaponKickback;
  engine::Ref<engine::ParticleSystem> waterParticles;  // template of the water foam
  engine::LayerMask surfaceCheckMask = 0;              // layers that block standing up
  engine::LayerMask slidingMask = 0;  // ground layers for the ground probe and slope ray
  float groundCheckOffset = 0;        // m below the capsule's bottom
  float groundCheckRadius = 0;        // m
  // Settings groups live as long as the controller, so other components may hold on to them.
  BasicSettings basicSettings;
  ControllerFeatures controllerFeatures;
  ControllerSettings controllerSettings;
  SlidingSettings slidingSettings;
  PlayerStamina staminaSettings;
  ControllerAutoMove autoMoveSettings;
  ControllerAdjustments controllerAdjustments;
  CameraHeadBob cameraHeadBob;
  ArmsHeadBob armsHeadBob;
  std::vector<std::shared_ptr<const engine::AudioClip>> jumpSounds;  // one plays per jump
  float jumpVolume = 1;                                              // 0..1

  // --- Public state ---
  bool isControllable = true;  // input gate; the capsule still falls and moves while false
  CharacterState characterState = CharacterState::Stand;
  MovementState movementState = MovementState::Normal;
  bool ladderReady = false;
  bool isRunning = false;
  bool isInWater = false;
  bool sliding = false;
  bool shakeCamera = false;  // a camera shake runs: no head bob
  bool steadyArms = false;
  float velMagnitude = 0;   // m/s, the capsule's speed at the start of the update
  float movementSpeed = 0;  // m/s, current ground speed

  // --- Public operations ---
  engine::CharacterControl& CharacterControl();
  void SetPlayerState(CharacterState state);
  void RestoreStamina(float stamina);          // adds hundredths of `stamina`, up to the maximum
  void SetPlayerMaxStamina(float maxStamina);  // and fills up
  bool IsGrounded();
  engine::Vec2 GetMovementValue() const { return {inputX, inputY}; }
  // A timed turn of both kickback holders towards the base holder's rotation turned by
  // `offset` (Euler degrees), over `time` seconds; the caller starts it. The holders' own
  // stabilisers ease them back to rest meanwhile and afterwards.
  engine::Routine ApplyKickback(engine::Vec3 offset, float time);
  // The water surface at height `top` around the player: a water volume calls it every frame
  // the player is inside, and the foam follows the player on the surface.
  void PlayerInWater(float top);
  // Attaches the player to a ladder or lets go; a ladder object calls it, with the movement
  // state, when the climb starts and ends.
  void SetOnLadder(bool attached) { motion.onLadder = attached; }
  bool OnLadder() const { return motion.onLadder; }
  // The device-type selector hands control to the player on its creation.
  void MakeControllable() override { isControllable = true; }
  // The moving state, to save, replay or roll back.
  const PlayerMotion& motionState() const { return motion; }
  void setMotionState(const PlayerMotion& state) { motion = state; }

  // --- The probes, where they look now (the steps cast them; the debug overlay draws them) ---
  struct Probe {
    engine::Vec3 from{0, 0, 0};       // m, world
    engine::Vec3 direction{0, 0, 0};  // unit; zero for a sphere that stays where it is
    float radius = 0;                 // m; 0 for a ray
    float length = 0;                 // m
  };
  // IsGrounded's sphere below the capsule (radius groundCheckRadius: none while 0).
  Probe groundProbe();
  // The slope test's ray, straight down from the capsule's nominal bottom.
  Probe slopeRay();
  // The headroom cast: the capsule's radius swept up from its bottom before standing up.
  Probe headroomCast();

  // --- Hooks ---
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onLateUpdate() override;
  void onControllerHit(const engine::ControllerHit& hit) override;

 private:
  // --- Per-frame steps, in update order ---
  void sampleVelocity();       // 1: the capsule's speed
  void readZoomKey();          // 2: right mouse button held, on PC
  void readRunKey();           // 3: long press or left Shift, through the stamina gate
  void readJumpKey();          // 4: space held
  void readStanceKeys();       // 5: one-frame crouch and prone requests
  void readMovementInput();    // 6: joystick or axes, or nothing without control
  void updateStamina();        // 7: drain, wait and regeneration
  void ladderBranch();         // 8.1: climbing
  void groundedBranch();       // 8.2: slope, running, then slide, run-out or walk; head bob
  void airborneBranch();       // 8.3: fall tracking, air control, idle bob
  void stanceToggles();        // 8.4: crouch and prone requests, with headroom and lockout
  void waterFoam();            // 9: the foam at the water's surface
  void applyStanceShape();     // 10: capsule, fall threshold and camera height by stance
  void applyVerticalMotion();  // 12: gravity, or the flight step
  void moveCapsule();          // 13: the move; its below flag is the ground contact
  void flightSwitch();         // 14: flight on and off

  // --- Pieces of the branches ---
  void slopeTest();
  void slideStep();
  void slideRunOut();
  void groundStep();
  void landingCheck();
  void jump();
  void ApplyFallingDamage(float fallDistance);  // a hard landing: steps unless prone, a kick
  void landingSteps();
  void landingKick(engine::Vec3 offset, float time);
  void playJumpSound();
  void setUpHeadBob();  // first frame: looping clips at their speeds
  void headBob();
  void idleHeadBob();
  void crossFadeBob(const std::string& armsClip, const std::string& cameraClip);
  void fallTrackingAndAirControl();
  void flightStep();
  void applyShape(CharacterState stance, bool cameraAtOnce);
  float CheckDistance();
  engine::Routine AntiSpam();
  engine::Routine RemoveFoam();
  engine::Vec3 capsuleBottom();

  // --- Private state ---
  engine::Ref<::LongPressHandler> LongPressHandler;  // the run button's press timer, on Mobile
  engine::Ref<engine::CharacterControl> m_characterControl;
  engine::Ref<Umbral::Systems::ScriptManager> scriptManager;
  engine::Ref<LandingFootsteps> footsteps;  // beside the controller, for the landing steps
  engine::Ref<engine::ParticleSystem> foamParticles;  // the live foam, a copy of waterParticles
  bool isFoamRemoved = false;  // the foam has stopped and waits to be destroyed
  bool foamTemplateReported = false;
  PlayerMotion motion;
  bool JumpPressed = false;
  bool RunPressed = false;
  bool CrouchPressed = false;  // one frame
  bool PronePressed = false;   // one frame
  bool ZoomPressed = false;
  bool proneTimeStart = false;  // a prone press happened in the previous frame
  float inputX = 0;             // -1..1, to the right
  float inputY = 0;             // -1..1, forward
  engine::Vec2 inputMovement{0, 0};
  bool antiSpam = false;  // the stance-change lockout runs
  // The last contact reported while the capsule moved, and whether its object still lives.
  std::optional<engine::ControllerHit> colliderHit;
  engine::Ref<engine::GameObject> colliderHitObject;
  const float antiBumpFactor = 0.75f;
  const float spamWaitTime = 0.5f;  // s
  float gravity = 0;                // m/s², 2 x baseGravity from creation on
  float slideAngleLimit = 0;        // degrees, from the first frame on
  bool kickbackMissingReported = false;

 protected:
  Quillmark::Helpers::RandomHelper random;  // picks jump sounds without an immediate repeat

 private:
  friend struct PlayerControllerTestAccess;
  // In the class so that traces and scripts can watch the private state.
  static const engine::ComponentType* const kRegistration;
};
