#pragma once
// Lean and zoom: the digit keys 1 and 3 lean the main camera around a corner (a roll and a
// sideways shift relative to its parent) unless a wall is too close on that side; the right
// mouse button (PC) eases the field of view of the main camera, and of the arms camera with
// it, towards the zoomed value. It sits beside the script manager, which names both cameras.
//
// Contents: enumeration; designer fields; public state; public operations; hooks; the
// per-frame steps; private state.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/Layers.h"

namespace engine {
struct ComponentType;
class Camera;
class GameObject;
}  // namespace engine

struct PlayerFunctionsTestAccess;

namespace Umbral::Player {

class PlayerFunctions : public engine::Component {
 public:
  enum class LeanDirections : int32_t { Normal = 0, Left = 1, Right = 2 };

  // --- Designer fields ---
  engine::LayerMask LeanMask = 0;  // layers that count as walls for the lean test
  float LeanRay = 0;               // m: length of the wall test
  float LeanAngle = 0;             // degrees of roll when leaning
  float LeanPos = 0;               // sideways shift when leaning, in the parent's units
  float LeanSpeed = 0;             // 1/s: leaning out, and the return of the shift
  float LeanBackSpeed = 0;         // 1/s: the return of the roll
  float LeanBackDistance = 0;      // m: a wall this near or nearer stops the lean
  float ZoomSmooth = 10;           // smooth-time factor zooming in
  float UnzoomSmooth = 5;          // smooth-time factor zooming out
  float NormalFOV = 0;             // degrees, vertical
  float ZoomFOV = 0;               // degrees, vertical
  bool zoomEnabled = true;
  engine::Ref<engine::GameObject> inventoryDropPos;  // stored for designers; nothing reads it

  // --- Public state (not shown to designers) ---
  bool wallHit = false;  // forces the normal field of view

  // --- Public operations ---
  // Back to the designer's field-of-view and smoothing values, as they were at creation.
  void ResetDefaults();

  // --- Hooks ---
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

 private:
  // --- Per-frame steps ---
  void readLeanKeys();  // 1: digit 1 leans left, else digit 3 leans right
  void readZoomKey();   // 2: the right mouse button, on PC
  void LeanUpdate();    // 3: the direction this frame, after the wall test
  void Lean(LeanDirections Direction);
  void zoom();  // 4: both fields of view towards the normal or the zoomed value
  // The wall test along the parent's right (+1) or left (-1): the way is clear.
  bool roomToLean(float side) const;

  // --- Private state ---
  bool ZoomKey = false;
  bool LeanRight = false;
  bool LeanLeft = false;
  engine::Ref<engine::Camera> MainCamera;  // from the script manager, on the first frame
  engine::Ref<engine::Camera> WeaponCamera;
  float zoomVelCam = 0;  // degrees per second, carried by the smoothing
  float zoomVelWeap = 0;
  float defaultFOV = 0;
  float defaultZoomFOV = 0;
  float defaultZoomSmooth = 0;
  float defaultUnzoomSmooth = 0;

  friend struct ::PlayerFunctionsTestAccess;
  // In the class so that traces and scripts can watch the private state.
  static const engine::ComponentType* const kRegistration;
};

}  // namespace Umbral::Player
