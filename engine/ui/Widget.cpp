/*
 * Registers the layout fields of Widget and computes its pixel rectangle from those fields and the
 * two arguments alone, keeping nothing between calls.
 */
#include "engine/ui/Widget.h"

#include "engine/reflection/Registration.h"

namespace engine {

namespace {
// Canvas units; well beyond any screen, only to refuse nonsense such as a negative size.
constexpr double kMaxExtent = 1.0e6;

[[maybe_unused]] const auto kRegistration = registerComponent<Widget>("Widget", [](auto& t) {
  t.doc(
      "The screen rectangle of a user-interface element: anchor, pivot, position and size in "
      "reference pixels. Image, Label, Button, Joystick and LongPressHandler need one on their "
      "object.");
  t.field("anchor", &Widget::anchor).range(0, 1);
  t.field("pivot", &Widget::pivot);
  t.field("position", &Widget::position).unit("canvas units");
  t.field("size", &Widget::size).range(0, kMaxExtent).unit("canvas units");
  t.field("pointerTarget", &Widget::pointerTarget);
});
}  // namespace

// Anchor follows the screen; position and size follow the factor. On 1920 x 1080 at 1.5, a default
// widget is 150 pixels square, from (885, 465) to (1035, 615).
Rect Widget::pixelRect(Vec2 screenSize, float scaleFactor) const {
  const Vec2 pixels = size * scaleFactor;
  const Vec2 pivotAt = anchor * screenSize + position * scaleFactor;
  const Vec2 min = pivotAt - pivot * pixels;
  return {min, min + pixels};
}

}  // namespace engine
