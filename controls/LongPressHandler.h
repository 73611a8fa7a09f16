#pragma once
// The run button's press timer: the press counts as a long press once it has been held for
// `holdTime` seconds of game time, and stays one until the finger lifts.

#include "engine/core/Component.h"
#include "engine/ui/Pointer.h"

namespace engine {
struct ComponentType;
}

class LongPressHandler : public engine::Component, public engine::PointerHandler {
 public:
  // --- Designer fields ---
  float holdTime = 0.0f;  // s

  bool IsLongPressActive() const { return isLongPressActive; }

  void onPointerDown(const engine::PointerEvent& event) override;
  void onPointerUp(const engine::PointerEvent& event) override;
  void onUpdate() override;

 private:
  // Back to released: not pressed, timer at 0, not active.
  void Clear();

  bool isPointerDown = false;
  float pointerDownTimer = 0.0f;  // s held
  bool isLongPressActive = false;

  // In the class so that traces and scripts can watch the private state.
  static const engine::ComponentType* const kRegistration;
};
