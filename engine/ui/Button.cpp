#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/reflection/Registration.h"

namespace engine {

namespace {
[[maybe_unused]] const auto kRegistration = registerComponent<Button>("Button", [](auto& t) {
  t.doc("Calls onClick when a press begins and ends over its object's widget.");
  t.field("interactable", &Button::interactable);
  t.field("onClick", &Button::onClick);
});
}  // namespace

void Button::onPointerDown(const PointerEvent&) {
  ++presses_;
}

void Button::onPointerUp(const PointerEvent& event) {
  // An up also arrives after the button was disabled or after its press was dropped.
  if (presses_ == 0) return;
  --presses_;
  if (!isActiveAndEnabled() || !interactable || event.cancelled) return;
  if (event.over == &gameObject()) onClick.invoke();
}

}  // namespace engine
