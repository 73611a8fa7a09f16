#pragma once
// A button: a press that begins and ends over its object's widget is a click, which calls
// `onClick` in order (each entry inside the error guard). It needs a Widget on its object.

#include "engine/core/Callbacks.h"
#include "engine/core/Component.h"
#include "engine/ui/Pointer.h"

namespace engine {

class Button : public Component, public PointerHandler {
 public:
  // --- Designer fields ---
  // Off: presses still land on the button (they do not fall through to what lies below),
  // but no click is made.
  bool interactable = true;
  CallbackList onClick;

  // Held by a pointer now (for drawing the pressed look).
  bool pressed() const { return presses_ > 0; }

  void onPointerDown(const PointerEvent& event) override;
  void onPointerUp(const PointerEvent& event) override;
  void onDisable() override { presses_ = 0; }

 private:
  int presses_ = 0;  // pointers holding it
};

}  // namespace engine
