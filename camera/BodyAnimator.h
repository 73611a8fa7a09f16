#pragma once
// The player's visible body: every frame it turns the player controller's state and the look
// control's horizontal input into animator parameters, eases the body's local position towards
// an offset per state and turns the body towards the movement direction (or, in the angled
// mode, keeps it within angle limits of the view); after all updates it bends the spine bones
// towards the camera. When the player dies it hands the body to a ragdoll of its rigid bodies
// and can move the camera rig onto the dead body.
//
// Contents: nested types; designer fields by heading; public operations; hooks; the per-frame
// steps; private state. Its rules are pure functions (camera/BodyRules.h).

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
struct ComponentType;
class Animator;
class Collider;
class GameObject;
class RigidBody;
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine

class PlayerController;
namespace Umbral::Systems {
class ScriptManager;
}
struct BodyAnimatorTestAccess;

namespace Umbral::Player {

class HealthManager;
class MouseLook;

class BodyAnimator : public engine::Component {
 public:
  struct SpineBone {
    engine::Ref<engine::Transform> Bone;
    float WeightMin = 0;
    float WeightMax = 0;
  };
  struct RagdollPart {
    RagdollPart() = default;
    RagdollPart(engine::Collider* collider, engine::RigidBody* rigidbody);
    engine::Ref<engine::Collider> collider;
    engine::Ref<engine::RigidBody> rigidbody;
  };

  // --- Main ---
  int32_t InvisibleLayer = 0;  // given to the meshes when the camera must not see the body
  float TurnSmooth = 0;        // 1/s: the local yaw easing
  float AdjustSmooth = 0;      // 1/s: the body offset easing
  // --- Angled body rotation ---
  bool angledBody = false;  // the body keeps its own yaw, following the view past the limits
  float rotateBodySpeed = 0;
  int32_t dirAngleIncrease = 0;  // degrees widening the forward band of InputToAngle
  int32_t minAngleBody = 0;      // inner limits of the spine angle, degrees
  int32_t maxAngleBody = 0;
  int32_t minBodyMaxDeadzone = 0;  // outer limits; also the look clamp range about the yaw
  int32_t maxBodyMaxDeadzone = 0;
  // --- Spine ---
  std::vector<SpineBone> SpineBones;  // bent towards the camera, in order
  float aimWeight = 0;
  float minWeight = 0.1f;
  float lookSmoothSpeed = 32;  // 1/s
  // --- Speed ---
  float animWalkSpeed = 1;
  float animCrouchSpeed = 1;
  float animRunSpeed = 1;
  float animWaterSpeed = 0.5f;
  // --- Misc ---
  float turnMouseTrigger = 0.5f;   // horizontal look input that raises the turn flags
  float animStartVelocity = 0.2f;  // m/s from which the body counts as moving
  float blockStopVelocity = 0.1f;  // m/s up to which it counts as stopped
  bool velocityBasedAnim = true;
  bool enableShadows = true;
  bool visibleToCamera = true;
  bool proneDisableBody = false;
  bool showBodyGizmos = false;  // editor drawing; nothing in the game
  // --- Death ---
  bool ragdollDeath = false;
  engine::Ref<engine::Transform> CameraRoot;         // the camera rig moved on death
  engine::Ref<engine::Transform> NewDeathCamParent;  // its parent on death, a body transform
  int32_t LimbVisibleLayer = 0;
  std::vector<engine::Ref<engine::GameObject>> ActivateLimbs;    // to LimbVisibleLayer on death
  std::vector<engine::Ref<engine::GameObject>> DeactivateLimbs;  // deactivated on death
  // --- Body adjustment ---
  engine::Vec3 originalOffset{0, 0, 0};  // replaced on creation by the local position
  engine::Vec3 runningOffset{0, 0, 0};
  engine::Vec3 crouchOffset{0, 0, 0};
  engine::Vec3 jumpOffset{0, 0, 0};
  engine::Vec3 proneOffset{0, 0, 0};
  engine::Vec3 turnOffset{0, 0, 0};
  engine::Vec3 bodyAngle{0, 0, 0};      // Euler offsets of the local rotation
  engine::Vec2 spineMaxRotation{0, 0};  // low (x) and high (y) limit of the spine angle
  // Stored for designers; nothing reads them.
  float OverrideSmooth = 0;
  float BackOverrideSmooth = 0;
  float turnLeftRightDelay = 0.2f;

  // --- Public operations ---
  float InputToAngle(float x, float y) const;
  static float InputMagnitude(float x, float y);
  static float InputMagnitudeClamped(float x, float y);
  void TurnAnimation(float angle);
  void Ragdoll(bool state);

  // --- Hooks ---
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onLateUpdate() override;

 private:
  // --- Per-frame steps, in update order ---
  void readState();        // 1: look input, ladder, movement and its measures
  void stanceFlags();      // 2: "Crouch" and "ClimbLadder"
  void stateParameters();  // 3: by ladder, control and ground contact
  void walkedBody();       // 3: controllable, off ladders
  void bodyVisibility();   // 4: the meshes hidden once settled into the prone offset
  void playbackSpeed();    // 5: "AnimationSpeed"
  bool deathSequence();    // 6: once, on the frame health first reports death
  void bodyTurn();         // 6: local yaw easing or the angled turn
  void angledTurn();       // 6: the angled body standing still
  void trackSpine();       // 6: the spine angle towards the camera
  // --- Late update ---
  void bendSpine();
  // --- Pieces ---
  void easeOffset(engine::Vec3 target);
  void easeLocalYaw();
  void setTurnFlags(bool right, bool left);
  void setMeshesEnabled(bool enabled);
  float rootYaw();
  bool setUp();  // the creation checks; false at the first failure

  // --- Private state ---
  engine::Ref<Umbral::Systems::ScriptManager> scriptManager;
  engine::Ref<PlayerController> controller;
  engine::Ref<HealthManager> health;
  engine::Ref<MouseLook> mouseLook;
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::Transform> cam;
  std::vector<RagdollPart> ragdollParts;
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> meshes;  // below, from the first frame
  engine::Vec2 movement{0, 0};
  engine::Vec3 localBodyAngle{0, 0, 0};  // only y is a target
  engine::Vec3 adjustedSpineEuler{0, 0, 0};
  float spineAngle = 0;
  float mouseSpeed = 0;
  float yBodyRotation = 0;
  float yBodyAngle = 0;
  float inputAngle = 0;
  float movementInput = 0;
  float animationSpeed = 0;
  float inputMagnitude = 0;
  bool blockWalk = false;
  bool bodyControl = false;
  bool ladderReady = false;
  bool death = false;
  bool ready_ = false;  // the creation checks passed
  float smoothAimWeight = 0;
  float smoothAimVelocity = 0;
  float smoothBodyVelocity = 0;
  engine::Vec3 smoothLookAngle{0, 0, 0};

  friend struct ::BodyAnimatorTestAccess;
  // In the class so that traces and scripts can watch the private state.
  static const engine::ComponentType* const kRegistration;
};

}  // namespace Umbral::Player
