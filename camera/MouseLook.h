#pragma once
// The look control: a finger dragged on the right half of the screen (Mobile) or the mouse (PC)
// turns the player object, the root of this component's hierarchy, about up (yaw), and this
// object, the camera holder, about left (pitch). The turn per unit of input grows with the
// camera's field of view, so a zoomed view turns more slowly. Scene controls may lock the input,
// glide the view to a rotation, or add one-shot offsets; the body animator moves a yaw clamp
// range with the body.
//
// Contents: enumeration; designer fields; public state; public operations; hooks; the per-frame
// steps (in update order); private state.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "util/Timekeeper.h"

namespace engine {
struct ComponentType;
class Camera;
class GameObject;
}  // namespace engine

struct MouseLookTestAccess;

namespace Umbral::Player {

class MouseLook : public engine::Component {
 public:
  enum class RotationAxes : int32_t { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

  // --- Designer fields (angles in degrees) ---
  RotationAxes axes = RotationAxes::MouseXAndY;
  bool isLocalCamera = false;  // true: the camera on this object; false: the scene's main camera
  bool smoothLook = false;     // ease the applied rotations (two-axis mode only)
  float smoothTime = 5;        // 1/s: the share of the way covered per second of smoothing
  float sensitivityX = 15;
  float sensitivityY = 15;
  float minimumX = -60;  // yaw limits
  float maximumX = 60;
  float minimumY = -60;  // pitch limits
  float maximumY = 60;
  float offsetY = 0;    // added to the pitch once, in the next frame the look is applied
  float offsetX = 0;    // the same for the yaw
  float rotationX = 0;  // accumulated yaw
  float rotationY = 0;  // accumulated pitch
  // Option key names for a settings screen ("Options Prefixes"); nothing here reads them.
  std::string mouseSensitivity = "mouse_sensitivity";
  std::string verticalSensitivity = "vertical_look";
  std::string horizontalSensitivity = "horizontal_look";
  std::string invertLook = "invert_look";

  // --- Public state (not shown to designers) ---
  bool bodyClamp = false;  // also hold the yaw within the body's clamp range
  engine::Quat playerOriginalRotation = engine::kIdentity;  // the player's, on the first frame

  // --- Public operations ---
  void SetValidTouchForRotation(bool state) { isValidTouchForRotation = state; }
  // Locks or frees the input; the stored input delta is kept.
  void LockLook(bool state) { lockLook = state; }
  // Glides the view towards (yaw, pitch) `rotation` at `speed` from the end of this frame on,
  // with the input locked when `lock` is set; zeroes the stored input delta.
  void LerpLook(engine::Vec2 rotation, float speed, bool lock);
  // One wrap step (below -360 gets +360, then above 360 gets -360), then min..max.
  static float ClampAngle(float angle, float min, float max);
  // The body clamp range: the current yaw plus min and plus max, each with one wrap step.
  void SetClampRange(float min, float max);
  float ClampBodyAngle(float angle) const;
  engine::Vec2 GetRotation() const { return {rotationX, rotationY}; }
  void SetRotation(engine::Vec2 rotation);
  engine::Vec2 GetInputDelta() const { return {deltaInputX, deltaInputY}; }

  // --- Hooks ---
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

 protected:
  Quillmark::Helpers::Timekeeper timekeeper;  // unscaled frame time for gliding and smoothing

 private:
  // --- Per-frame steps, in update order ---
  void glide(float dt);          // 2: locked; moves the angles towards the glide's target
  void readInput();              // 3: free; the mouse on PC, the touch tracking on Mobile
  void trackTouch();             // 3: the finger on the right half of the screen
  bool lookIsSuspended() const;  // 4: PC with the cursor free
  void applyBothAxes(float fov, float dt);  // 5: yaw on the player, pitch on this object
  void applyYawOnly(float fov);             // 5: yaw on this object
  void applyPitchOnly(float fov);           // 5: pitch on this object
  engine::Routine LerpLookWait();

  // --- Private state ---
  engine::Ref<engine::Camera> mainCamera;  // its field of view scales the look
  engine::Ref<engine::GameObject> player;  // the root of this hierarchy; takes the yaw
  float deltaInputX = 0;                   // this frame's input; kept until replaced or zeroed
  float deltaInputY = 0;
  bool lockLook = false;            // no new input is read
  engine::Vec2 lerpRotation{0, 0};  // (yaw, pitch) the glide heads for
  float lerpSpeed = 0;
  bool doLerpLook = false;                            // the glide runs
  engine::Vec2 clampRange{0, 0};                      // lower and upper yaw of the body clamp
  engine::Quat originalRotation = engine::kIdentity;  // this object's, on the first frame
  bool isValidTouchForRotation = false;               // the tracked finger may turn the view
  std::optional<int32_t> rotationTouchFingerId;       // the tracked finger, if any

  friend struct ::MouseLookTestAccess;
  // In the class so that traces and scripts can watch the private state.
  static const engine::ComponentType* const kRegistration;
};

}  // namespace Umbral::Player
