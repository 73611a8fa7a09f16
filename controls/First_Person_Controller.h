#pragma once
// The joystick input monitor: smooths the stick's two values towards where the stick is and
// writes the smoothed pair to the log every frame, "(x, y)" with two decimals. It moves
// nothing.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/ui/Joystick.h"

namespace engine {
struct ComponentType;
}

class First_Person_Controller : public engine::Component {
 public:
  // --- Designer fields ---
  bool isControllable = true;  // off: the input is held at zero
  engine::Ref<engine::Joystick> joystick;
  float inputSmoothing = 5.0f;  // units per second each axis moves towards the stick

  void onUpdate() override;

 private:
  float inputX = 0.0f;
  float inputY = 0.0f;
  engine::Vec2 inputMovement{0.0f, 0.0f};

  static const engine::ComponentType* const kRegistration;
};
