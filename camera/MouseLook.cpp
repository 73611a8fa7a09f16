/*
 * Turns mouse or touch input into yaw and pitch angles and writes them as rotations. An update
 * first glides the angles towards a target when locked, or reads the device otherwise; it then
 * adds scaled input and pending offsets, clamps, and rebuilds the rotations from those saved in
 * onStart. The input delta outlives the frame it was read in, so it must be replaced or zeroed or
 * the view keeps turning. onCreate must find the player before onStart saves its rotation.
 */
#include "camera/MouseLook.h"

#include "controls/First_Person_Controller_Manager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflection/Registration.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace Umbral::Player {

namespace {

using DeviceType = First_Person_Controller_Manager::DeviceType;
using engine::Quat;
using engine::Vec2;

DeviceType deviceType() {
  return First_Person_Controller_Manager::Get_CurrentDeviceType();
}

// One step each way, no loop: an angle of -725 comes out at -365, not -5.
float wrapOnce(float angle) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return angle;
}

// Below min gives min, else above max gives max (so min wins when the limits cross).
float clampBetween(float value, float min, float max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

// The two-axis mode divides the input by 30, the one-axis modes by 60.
constexpr float kBothAxesDivisor = 30.0f;
constexpr float kOneAxisDivisor = 60.0f;
// The glide covers this many times its speed, as a fraction of the way, per second.
constexpr float kGlideRate = 1.5f;

// The variable exists only to run the registration. Initializers in one source file run top to
// bottom, so the enum is registered before the axes field below.
[[maybe_unused]] const bool kAxes = engine::registerEnum<MouseLook::RotationAxes>(
    "RotationAxes", {{"MouseXAndY", MouseLook::RotationAxes::MouseXAndY},
                     {"MouseX", MouseLook::RotationAxes::MouseX},
                     {"MouseY", MouseLook::RotationAxes::MouseY}});

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scene data
// ---------------------------------------------------------------------------------------------

const engine::ComponentType* const MouseLook::kRegistration =
    engine::registerComponent<MouseLook>("MouseLook", [](auto& t) {
      t.doc(
          "The look: a finger on the right half of the screen (Mobile) or the mouse (PC) turns the "
          "player (yaw) and its object, the camera holder (pitch).");
      using M = MouseLook;
      t.field("axes", &M::axes)
          .doc("Which turns the look makes: yaw and pitch, yaw only or pitch only.");
      t.field("isLocalCamera", &M::isLocalCamera);
      t.field("smoothLook", &M::smoothLook);
      t.field("smoothTime", &M::smoothTime).range(0, 1000).unit("1/s");
      t.field("sensitivityX", &M::sensitivityX)
          .doc("Yaw per unit of input (the pause menu's horizontal sensitivity multiplies it).");
      t.field("sensitivityY", &M::sensitivityY)
          .doc("Pitch per unit of input (the pause menu's vertical sensitivity multiplies it).");
      t.field("minimumX", &M::minimumX).range(-360, 360).unit("deg");
      t.field("maximumX", &M::maximumX).range(-360, 360).unit("deg");
      t.field("minimumY", &M::minimumY).range(-360, 360).unit("deg");
      t.field("maximumY", &M::maximumY).range(-360, 360).unit("deg");
      t.field("offsetY", &M::offsetY).unit("deg");
      t.field("offsetX", &M::offsetX).unit("deg");
      t.field("rotationX", &M::rotationX).unit("deg");
      t.field("rotationY", &M::rotationY).unit("deg");
      t.field("mouseSensitivity", &M::mouseSensitivity).label("Options Prefixes");
      t.field("verticalSensitivity", &M::verticalSensitivity).label("Options Prefixes");
      t.field("horizontalSensitivity", &M::horizontalSensitivity).label("Options Prefixes");
      t.field("invertLook", &M::invertLook).label("Options Prefixes");
      // Run-time state, for watch paths and scripts.
      t.field("bodyClamp", &M::bodyClamp).runtimeOnly();
      t.field("playerOriginalRotation", &M::playerOriginalRotation).runtimeOnly();
      t.field("deltaInputX", &M::deltaInputX).runtimeOnly();
      t.field("deltaInputY", &M::deltaInputY).runtimeOnly();
      t.field("lockLook", &M::lockLook).runtimeOnly();
      t.field("lerpRotation", &M::lerpRotation).runtimeOnly().unit("deg");
      t.field("lerpSpeed", &M::lerpSpeed).runtimeOnly();
      t.field("doLerpLook", &M::doLerpLook).runtimeOnly();
      t.field("clampRange", &M::clampRange).runtimeOnly().unit("deg");
      t.field("originalRotation", &M::originalRotation).runtimeOnly();
      t.field("isValidTouchForRotation", &M::isValidTouchForRotation).runtimeOnly();
      t.field("rotationTouchFingerId", &M::rotationTouchFingerId).runtimeOnly();
      t.operation("SetValidTouchForRotation", &M::SetValidTouchForRotation);
      t.operation("LockLook", &M::LockLook);
      t.operation("LerpLook", &M::LerpLook);
      t.operation("SetClampRange", &M::SetClampRange);
      t.operation("SetRotation", &M::SetRotation);
    });

// ---------------------------------------------------------------------------------------------
// Public operations
// ---------------------------------------------------------------------------------------------

void MouseLook::LerpLook(Vec2 rotation, float speed, bool lock) {
  lerpRotation = rotation;
  lerpSpeed = speed;
  lockLook = lock;
  // The stored delta is applied even while locked, so a leftover would push the view off the glide
  // in every frame.
  deltaInputX = deltaInputY = 0;
  startRoutine(LerpLookWait());
}

engine::Routine MouseLook::LerpLookWait() {
  // The glide starts with the next frame's update, whatever this frame still does.
  co_await engine::EndOfFrame{};
  // The flag stays set after the target is reached, so the glide holds the view there until
  // readInput clears it.
  doLerpLook = true;
}

// Wrapping comes first, so an angle just past a full circle is judged by its remainder: with
// limits -60 and 60, 370 gives 10, while 90 gives 60.
float MouseLook::ClampAngle(float angle, float min, float max) {
  return clampBetween(wrapOnce(angle), min, max);
}

// The limits are fixed angles taken from the yaw at the call, so turning afterwards does not move
// them: at yaw 40, -30 and 30 give 10 to 70.
void MouseLook::SetClampRange(float min, float max) {
  clampRange = {wrapOnce(rotationX + min), wrapOnce(rotationX + max)};
}

// Does no wrapping; applyBothAxes passes an angle that ClampAngle has already wrapped. Until
// SetClampRange is called the range is 0 to 0, which pins the yaw at 0.
float MouseLook::ClampBodyAngle(float angle) const {
  return clampBetween(angle, clampRange.x, clampRange.y);
}

void MouseLook::SetRotation(Vec2 rotation) {
  // Only the stored angles change here; the next applied update clamps them and turns the objects.
  rotationX = rotation.x;
  rotationY = rotation.y;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------------

void MouseLook::onCreate() {
  player = &transform().root().gameObject();
}

void MouseLook::onStart() {
  if (deviceType() == DeviceType::PC) {
    engine::input().setCursorVisible(false);
    engine::input().setCursorLock(engine::CursorLock::Locked);
  }
  mainCamera = isLocalCamera ? getComponent<engine::Camera>() : engine::Camera::main();
  // The look owns this object's rotation: physics must not turn it.
  if (auto* body = getComponent<engine::RigidBody>()) body->freezeRotation = true;
  // Angles are measured from these two rotations, so yaw 0 and pitch 0 mean the pose the scene
  // started with.
  originalRotation = transform().localRotation();
  playerOriginalRotation = player->transform().localRotation();
}

void MouseLook::onUpdate() {
  timekeeper.UpdateTime();  // 1: unscaled time, so the view turns at normal speed when slowed
  const float dt = timekeeper.deltaTime();
  if (lockLook)
    glide(dt);  // 2
  else
    readInput();                  // 3
  // A glide has already moved the stored angles by now, so the view catches up once the cursor is
  // locked again. Mouse movement read meanwhile is replaced by the next frame's reading.
  if (lookIsSuspended()) return;  // 4: offsets stay pending
  // 5: a camera missing from the scene raises the null-reference error here, every frame.
  const float fov = mainCamera->fieldOfView;
  switch (axes) {
    case RotationAxes::MouseXAndY:
      applyBothAxes(fov, dt);
      break;
    case RotationAxes::MouseX:
      applyYawOnly(fov);
      break;
    case RotationAxes::MouseY:
      applyPitchOnly(fov);
      break;
  }
  // Both are cleared in every mode, so in a one-axis mode the offset of the unused axis is
  // dropped.
  offsetX = offsetY = 0;  // 6
}

// ---------------------------------------------------------------------------------------------
// Steps 2-4: input
// ---------------------------------------------------------------------------------------------

void MouseLook::glide(float dt) {
  if (!doLerpLook) return;
  // The share is of the way still left, so the glide slows as it nears: with dt 0.02 and speed 5,
  // t is 0.15 and a gap of 40 degrees shrinks by 6. Step 5 clamps the applied angles afterwards,
  // so a target outside the limits is held at the limit.
  const float t = dt * lerpSpeed * kGlideRate;
  rotationX = engine::lerpAngle(rotationX, lerpRotation.x, t);
  rotationY = engine::lerpAngle(rotationY, lerpRotation.y, t);
}

void MouseLook::readInput() {
  // Reading input ends a glide, so one runs only while the look is locked. Locking again does not
  // resume it; that takes another LerpLook.
  doLerpLook = false;
  switch (deviceType()) {
    case DeviceType::PC: {
      const Vec2 delta = engine::input().mouseDelta();
      deltaInputX = delta.x;
      deltaInputY = delta.y;
      break;
    }
    case DeviceType::Mobile:
      trackTouch();
      break;
  }
}

void MouseLook::trackTouch() {
  const engine::Input& in = engine::input();
  const int count = in.touchCount();
  // 1. All fingers up: release the tracking, keep the delta.
  if (count == 0) {
    isValidTouchForRotation = false;
    rotationTouchFingerId.reset();
    return;
  }
  // 2. Nothing tracked: take the first finger that goes down right of the middle, and not on
  // an on-screen control: the run button sits on the right half too, and its finger must not
  // turn the view (nor keep a second finger from doing so). The canvas took this frame's
  // presses before the updates.
  if (!rotationTouchFingerId) {
    const float half = static_cast<float>(in.screenWidth() / 2);
    const engine::Canvas* canvas = engine::Canvas::current();
    for (int i = 0; i < count; ++i) {
      const engine::Touch& touch = in.touch(i);
      const bool onControl = canvas && canvas->pressedObject(touch.fingerId) != nullptr;
      // Only the frame of touching down counts, so a finger that starts on the left and slides
      // across is not taken.
      if (touch.phase == engine::TouchPhase::Began && touch.position.x > half && !onControl) {
        isValidTouchForRotation = true;
        rotationTouchFingerId = touch.fingerId;
        return;
      }
    }
    return;
  }
  // 3. The tracked finger, by its phase; other fingers change nothing.
  for (int i = 0; i < count; ++i) {
    const engine::Touch& touch = in.touch(i);
    if (touch.fingerId != *rotationTouchFingerId) continue;
    switch (touch.phase) {
      case engine::TouchPhase::Moved:
        engine::log().info("moved");
        if (isValidTouchForRotation) {
          deltaInputX = touch.deltaPosition.x * sensitivityX;
          deltaInputY = touch.deltaPosition.y * sensitivityY;
        }
        break;
      case engine::TouchPhase::Stationary:
        // The last delta would otherwise stay stored, and the view would keep turning under a
        // resting finger.
        deltaInputX = deltaInputY = 0;
        break;
      case engine::TouchPhase::Ended:
      case engine::TouchPhase::Cancelled:
        deltaInputX = deltaInputY = 0;
        isValidTouchForRotation = false;
        // Frees the slot for the next finger that goes down; fingers already held down are past
        // Began and are not taken over.
        rotationTouchFingerId.reset();
        break;
      case engine::TouchPhase::Began:
        break;
    }
    return;
  }
}

bool MouseLook::lookIsSuspended() const {
  return deviceType() == DeviceType::PC &&
         engine::input().cursorLock() != engine::CursorLock::Locked;
}

// ---------------------------------------------------------------------------------------------
// Step 5: applying the look
// ---------------------------------------------------------------------------------------------

void MouseLook::applyBothAxes(float fov, float dt) {
  // The input is a movement per frame, so dt is left out. With sensitivity 15, input 0.1 and field
  // of view 60 the yaw grows by 15 * 0.1 / 30 * 60 = 3 degrees, or by 1.5 at field of view 30. The
  // offset is added in plain degrees.
  rotationX += sensitivityX * deltaInputX / kBothAxesDivisor * fov + offsetX;
  rotationY += sensitivityY * deltaInputY / kBothAxesDivisor * fov + offsetY;
  rotationX = ClampAngle(rotationX, minimumX, maximumX);
  if (bodyClamp) rotationX = ClampBodyAngle(rotationX);  // second, so the body's range wins
  rotationY = ClampAngle(rotationY, minimumY, maximumY);

  // The targets are rebuilt from the saved rotations and the whole angles, so rounding errors do
  // not add up over frames. Yaw on the player and pitch on the holder keep the two turns from
  // mixing into roll.
  const Quat playerTarget = playerOriginalRotation * engine::angleAxis(rotationX, engine::kUp);
  const Quat cameraTarget = originalRotation * engine::angleAxis(rotationY, engine::kLeft);
  engine::Transform& body = player->transform();
  if (smoothLook) {
    // At 5 per second and dt 0.02 a frame covers a tenth of the remaining turn, so a larger
    // smoothTime is quicker. The stored angles run ahead of the rotation shown, and GetRotation
    // returns the stored ones.
    const float t = smoothTime * dt;
    body.setLocalRotation(engine::slerp(body.localRotation(), playerTarget, t));
    transform().setLocalRotation(engine::slerp(transform().localRotation(), cameraTarget, t));
  } else {
    body.setLocalRotation(playerTarget);
    transform().setLocalRotation(cameraTarget);
  }
}

// Turns this object, not the player, and skips the body clamp and the smoothing. The larger
// divisor halves the response: input that gives 3 degrees in the two-axis mode gives 1.5 here.
void MouseLook::applyYawOnly(float fov) {
  rotationX += sensitivityX * deltaInputX / kOneAxisDivisor * fov + offsetX;
  rotationX = ClampAngle(rotationX, minimumX, maximumX);
  transform().setLocalRotation(originalRotation * engine::angleAxis(rotationX, engine::kUp));
}

void MouseLook::applyPitchOnly(float fov) {
  rotationY += sensitivityY * deltaInputY / kOneAxisDivisor * fov + offsetY;
  rotationY = ClampAngle(rotationY, minimumY, maximumY);
  transform().setLocalRotation(originalRotation * engine::angleAxis(rotationY, engine::kLeft));
}

}  // namespace Umbral::Player
