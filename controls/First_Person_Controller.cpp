/*
 * Smooths a joystick's two axes at a limited rate and logs the pair each frame, whether or not
 * control is on. The smoothed values persist between frames, and each update moves them one step
 * further.
 */
#include "controls/First_Person_Controller.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/Registration.h"

// Being the initializer of a static member, this lambda may name the private inputX and inputY.
const engine::ComponentType* const First_Person_Controller::kRegistration =
    engine::registerComponent<First_Person_Controller>("First_Person_Controller", [](auto& t) {
      t.doc("Logs the smoothed values of a joystick every frame; moves nothing.");

      t.field("isControllable", &First_Person_Controller::isControllable);
      t.field("joystick", &First_Person_Controller::joystick)
          .doc("The joystick whose values are smoothed and logged.");
      t.field("inputSmoothing", &First_Person_Controller::inputSmoothing).unit("1/s");
      t.field("inputX", &First_Person_Controller::inputX).runtimeOnly();
      t.field("inputY", &First_Person_Controller::inputY).runtimeOnly();
    });

namespace {

// A step of at most `step` towards `target`; with a negative step (negative smoothing) it
// moves away, as the rule reads.
float Approach(float current, float target, float step) {
  const float toTarget = target - current;
  if (std::fabs(toTarget) <= step) return target;
  return current + (toTarget >= 0.0f ? step : -step);
}

}  // namespace

void First_Person_Controller::onUpdate() {
  if (isControllable) {
    const float h = joystick->horizontal();
    const float v = joystick->vertical();
    // With smoothing 5 and a 0.02 s frame the step is 0.1, so an axis needs about ten frames from
    // 0 to 1.
    const float step = engine::time().deltaTime() * inputSmoothing;
    inputY = Approach(inputY, v, step);
    inputX = Approach(inputX, h, step);
    inputMovement = {inputX, inputY};
  } else {
    // Dropped to zero at once, not eased, so smoothing starts from rest when control returns.
    inputX = 0.0f;
    inputY = 0.0f;
    inputMovement = {0.0f, 0.0f};
  }
  engine::log().info("({:.2f}, {:.2f})", inputMovement.x, inputMovement.y);
}
