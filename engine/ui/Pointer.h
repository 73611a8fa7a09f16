#pragma once
// What the canvas tells a component about a pointer: a finger on the touch screen, or the
// mouse's primary button.

#include "engine/math/Math.h"

namespace engine {

class GameObject;

struct PointerEvent {
  // The mouse's primary button; fingers carry the platform's finger id (0 and up).
  static constexpr int kMousePointer = -1;

  int pointerId = kMousePointer;
  Vec2 position{0.0f, 0.0f};       // pixels from the bottom-left, now
  Vec2 pressPosition{0.0f, 0.0f};  // pixels, where this press began
  // The object of the topmost widget under the pointer now (null over empty screen). A press
  // that ends over the object it began on is a click.
  GameObject* over = nullptr;
  // Up only: the platform took the touch away (an incoming call, a system gesture); nothing
  // should act on it as a deliberate release.
  bool cancelled = false;
};

// Implemented by components that react to presses on the widget of their object. The canvas
// calls these at the user-interface step of the frame, inside the error guard.
//
// Down and drag reach the enabled components of an active object. Up reaches every
// component of the object that took the down, even one disabled or deactivated since, so
// that no press is left held after the finger has gone; components that must not act while
// disabled check that themselves.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerEvent& /*event*/) {}
  // The pointer of a press on this object moved (called at most once a frame per pointer).
  virtual void onPointerDrag(const PointerEvent& /*event*/) {}
  // The press ended, wherever the pointer is now.
  virtual void onPointerUp(const PointerEvent& /*event*/) {}
};

}  // namespace engine
