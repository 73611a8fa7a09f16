#pragma once
// The fixed on-screen joystick: its base is its object's widget and stays where the layout
// puts it; the finger that presses it drags the stick until that finger lifts.
//
// The deflection is the finger's offset from the centre of the base, per axis over half the
// base's size in pixels (half its size in canvas units times the canvas scale factor), so the
// rim of the base is full deflection on each axis. Then the axis restriction zeroes the other
// axis; a deflection no longer than the dead zone reads (0, 0), one longer than 1 is scaled
// back to length 1. Lifting the finger returns it to (0, 0).
//
// horizontal() and vertical() report the deflection, or, on an axis that snaps, -1, 0 or +1:
// with both axes free, by the angle from straight up (horizontal is 0 within 22.5° of the
// vertical, vertical is 0 within 22.5° of the horizontal; in between both are ±1, a diagonal);
// with one axis free, by the value's sign.

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/Pointer.h"

namespace engine {

class Widget;

class Joystick : public Component, public PointerHandler {
 public:
  enum class Axes : uint8_t { Both, Horizontal, Vertical };

  // --- Designer fields ---
  // How far the drawn handle travels, as a fraction of the base's half size; drawing only.
  float handleRange = 1.0f;
  float deadZone = 0.0f;  // deflections this long or shorter read (0, 0)
  Axes axes = Axes::Both;
  bool snapHorizontal = false;
  bool snapVertical = false;

  // --- Values for controllers (read every frame) ---
  // In the unit circle: x right, y up; (0, 0) while not held.
  Vec2 input() const { return input_; }
  float horizontal() const;  // -1..1
  float vertical() const;    // -1..1
  // Where the renderer draws the handle: canvas units from the base's centre.
  Vec2 handleOffset() const;
  bool held() const { return held_; }
  int pointerId() const { return pointerId_; }  // the finger holding it, while held

  void onPointerDown(const PointerEvent& event) override;
  void onPointerDrag(const PointerEvent& event) override;
  void onPointerUp(const PointerEvent& event) override;
  // A hidden stick must not keep steering: disabling lets go of the finger.
  void onDisable() override { release(); }

 private:
  void follow(Vec2 pixel);
  void release();
  float snapped(float value, bool horizontalAxis) const;

  Vec2 input_{0.0f, 0.0f};
  bool held_ = false;
  int pointerId_ = 0;
};

}  // namespace engine
