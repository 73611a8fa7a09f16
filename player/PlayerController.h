#pragma once
// The player controller: once per frame it reads input, updates stance, speed and stamina,
// works out the player's velocity and moves the capsule by it. Other components read its public
// state in their own updates.
//
// Contents: enumerations; settings groups; designer fields; public state; public operations;
// hooks; the per-frame steps (in update order); private state.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/First_Person_Controller_Manager.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/CharacterControl.h"
#include "engine/physics/Layers.h"
#include "shell/Singleton.h"
#include "util/RandomHelper.h"

namespace engine {
struct ComponentType;
class AudioClip;
class ClipPlayer;
class Joystick;
class ParticleSystem;
}  // namespace engine
namespace Umbral::Systems {
class ScriptManager;
}
class FootstepsController;
class LongPressHandler;
class StabilizeKickback;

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
  engine::Ref<engine::GameObject> runButton;  // on Mobile its LongPressHandler is the run key
  engine::Ref<StabilizeKickback> baseKickback;
  engine::Ref<StabilizeKickback> weaponKickback;
  engine::Ref<engine::Transform> mouseLook;  // the camera holder; its height follows the stance
  engine::Ref<engine::ParticleSystem> waterParticles;  // template of the water foam
  engine::LayerMask surfaceCheckMask = 0;              // layers that block standing up
  engine::LayerMask slidingMask = 0;  // ground layers for the ground probe and slope ray
  float groundCheckOffset = 0;        // m below the capsule's bottom
  float groundCheckRadius = 0;        // m
  std::unique_ptr<BasicSettings> basicSettings = std::make_unique<BasicSettings>();
  std::unique_ptr<ControllerFeatures> controllerFeatures = std::make_unique<ControllerFeatures>();
  std::unique_ptr<ControllerSettings> controllerSettings = std::make_unique<ControllerSettings>();
  std::unique_ptr<SlidingSettings> slidingSettings = std::make_unique<SlidingSettings>();
  std::unique_ptr<PlayerStamina> staminaSettings = std::make_unique<PlayerStamina>();
  std::unique_ptr<ControllerAutoMove> autoMoveSettings = std::make_unique<ControllerAutoMove>();
  std::unique_ptr<ControllerAdjustments> controllerAdjustments =
      std::make_unique<ControllerAdjustments>();
  std::unique_ptr<CameraHeadBob> cameraHeadBob = std::make_unique<CameraHeadBob>();
  std::unique_ptr<ArmsHeadBob> armsHeadBob = std::make_unique<ArmsHeadBob>();
  std::vector<std::shared_ptr<const engine::AudioClip>> jumpSounds;
  float jumpVolume = 1;  // 0..1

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
  bool IsGrounded();
  engine::Vec2 GetMovementValue() const { return {inputX, inputY}; }
  // The device-type selector hands control to the player on its creation.
  void MakeControllable() override { isControllable = true; }

  // --- Hooks ---
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onLateUpdate() override;
  void onControllerHit(const engine::ControllerHit& hit) override;

  // Joystick read on Mobile (set in the scene).
  engine::Ref<engine::Joystick> joystick;

 protected:
  Quillmark::Helpers::RandomHelper random;  // jump sounds without immediate repeats

 private:
  // --- Per-frame steps, in update order ---
  void sampleVelocity();       // 1
  void readZoomKey();          // 2
  void readRunKey();           // 3
  void readJumpKey();          // 4
  void readStanceKeys();       // 5
  void readMovementInput();    // 6
  void updateStamina();        // 7
  void ladderBranch();         // 8.1
  void groundedBranch();       // 8.2
  void airborneBranch();       // 8.3
  void stanceToggles();        // 8.4
  void waterFoam();            // 9
  void applyStanceShape();     // 10
  void applyVerticalMotion();  // 12
  void moveCapsule();          // 13
  void flightSwitch();         // 14

  // --- Pieces of the branches ---
  void slopeTest();
  bool SlopeCast(engine::Vec3& normal, float& angle);
  void runningRule();
  void slideStep();
  void slideRunOut();
  void groundStep();
  void landingCheck();
  void groundSpeed();
  void groundDirection();
  void jump();
  void headBob();
  void idleHeadBob();
  void fallTrackingAndAirControl();
  void flightStep();
  float CheckDistance();
  engine::Routine AntiSpam();
  engine::Vec3 capsuleBottom();

  // --- Private state ---
  LongPressHandler* longPress_ = nullptr;  // the run button's press timer, on Mobile
  engine::Ref<engine::CharacterControl> m_characterControl;
  bool JumpPressed = false;
  bool RunPressed = false;
  bool CrouchPressed = false;
  bool PronePressed = false;
  bool ZoomPressed = false;
  float inputX = 0;
  float inputY = 0;
  engine::Vec2 inputMovement{0, 0};
  bool proneTimeStart = false;
  std::pair<std::string, std::string> ExitLadder{"GameUI.ExitLadder", "Exit Ladder"};
  Umbral::Systems::ScriptManager* scriptManager = nullptr;
  FootstepsController* footsteps = nullptr;
  engine::Vec3 moveDirection{0, 0, 0};   // m/s, this frame's velocity
  engine::Vec3 slideDirection{0, 0, 0};  // m/s, the last slide's velocity
  engine::Vec3 currPosition{0, 0, 0};
  engine::Vec3 lastPosition{0, 0, 0};
  engine::Vec3 slopeNormal{0, 0, 0};
  bool flyControl = false;
  engine::Vec3 flyDirection{0, 0, 0};
  engine::Vec3 flyModifier{0, 0, 0};
  const float antiBumpFactor = 0.75f;
  const float spamWaitTime = 0.5f;  // s
  float gravity = 0;                // m/s², 2 x baseGravity from creation on
  float slideAngleLimit = 0;        // degrees, from the first frame on
  float fallDamageThreshold = 0;
  float fallDistance = 0;
  float highestPoint = 0;
  float currentStamina = 0;
  float staminaRegenWait = 0;
  bool antiSpam = false;
  bool isGrounded = false;
  bool isSliding = false;
  bool isFalling = false;
  bool isFoamRemoved = false;
  bool onLadder = false;
  engine::Vec3 ladderExit{0, 0, 0};
  // The last contact reported while the capsule moved, and whether its object still lives.
  std::optional<engine::ControllerHit> colliderHit;
  engine::Ref<engine::GameObject> colliderHitObject;
  engine::Ref<engine::ParticleSystem> foamParticles;

  friend struct PlayerControllerTestAccess;
  // In the class so that traces and scripts can watch the private state.
  static const engine::ComponentType* const kRegistration;
};
