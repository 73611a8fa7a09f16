/*
 * Registers Label and its four fields with the reflection system when its static is initialised;
 * only fontSize carries a range and a unit.
 */
#include "engine/ui/Label.h"

#include "engine/reflection/Registration.h"

namespace engine {

namespace {
[[maybe_unused]] const auto kRegistration = registerComponent<Label>("Label", [](auto& t) {
  t.doc("A line of text drawn in its object's widget.");
  t.field("text", &Label::text);
  t.field("fontSize", &Label::fontSize).range(0, 1.0e4).unit("canvas units");
  t.field("color", &Label::color);
  t.field("shadowColor", &Label::shadowColor);
});
}  // namespace

}  // namespace engine
