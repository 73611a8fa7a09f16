#include "controls/LongPressHandler.h"

#include "engine/loop/Engine.h"
#include "engine/reflection/Registration.h"

const engine::ComponentType* const LongPressHandler::kRegistration =
    engine::registerComponent<LongPressHandler>("LongPressHandler", [](auto& t) {
      t.doc(
          "The run button's press timer: a press held for holdTime seconds counts as a long press "
          "until the finger lifts.");
      t.field("holdTime", &LongPressHandler::holdTime)
          .range(0, 1.0e6)
          .unit("s")
          .doc("How long a press is held before it counts as a long press (the run).");
      t.field("isPointerDown", &LongPressHandler::isPointerDown).runtimeOnly();
      t.field("pointerDownTimer", &LongPressHandler::pointerDownTimer).runtimeOnly();
      t.field("IsLongPressActive", &LongPressHandler::isLongPressActive).runtimeOnly();
    });

void LongPressHandler::onPointerDown(const engine::PointerEvent&) {
  isPointerDown = true;
}

void LongPressHandler::onPointerUp(const engine::PointerEvent&) {
  Clear();
}

void LongPressHandler::onUpdate() {
  // Only a held button can become a long press: checked outside the press, a hold time of 0
  // would make the button count as held without ever being touched.
  if (!isPointerDown) return;
  pointerDownTimer += engine::time().deltaTime();
  if (pointerDownTimer >= holdTime) isLongPressActive = true;
}

void LongPressHandler::Clear() {
  isPointerDown = false;
  pointerDownTimer = 0.0f;
  isLongPressActive = false;
}
