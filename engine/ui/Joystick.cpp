#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/reflection/Registration.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widget.h"

namespace engine {

namespace {

[[maybe_unused]] const bool kAxes =
    registerEnum<Joystick::Axes>("JoystickAxes", {{"Both", Joystick::Axes::Both},
                                                  {"Horizontal", Joystick::Axes::Horizontal},
                                                  {"Vertical", Joystick::Axes::Vertical}});

[[maybe_unused]] const auto kRegistration = registerComponent<Joystick>("Joystick", [](auto& t) {
  t.doc(
      "The on-screen joystick: the finger that presses its widget drags the stick, giving "
      "horizontal and vertical values in -1..1.");
  t.field("handleRange", &Joystick::handleRange).range(0, 1.0e3);
  t.field("deadZone", &Joystick::deadZone).range(0, 1);
  t.field("axes", &Joystick::axes);
  t.field("snapHorizontal", &Joystick::snapHorizontal);
  t.field("snapVertical", &Joystick::snapVertical);
});

// Degrees from straight up within which a snapping horizontal axis reads 0, and from the
// horizontal within which a snapping vertical axis reads 0.
constexpr float kSnapSector = 22.5f;

float sign(float v) {
  return v > 0.0f ? 1.0f : -1.0f;
}

}  // namespace

void Joystick::onPointerDown(const PointerEvent& event) {
  if (held_) return;  // a second finger on the base does not take the stick over
  held_ = true;
  pointerId_ = event.pointerId;
  follow(event.position);
}

void Joystick::onPointerDrag(const PointerEvent& event) {
  if (held_ && event.pointerId == pointerId_) follow(event.position);
}

void Joystick::onPointerUp(const PointerEvent& event) {
  if (held_ && event.pointerId == pointerId_) release();
}

void Joystick::release() {
  held_ = false;
  input_ = {0.0f, 0.0f};
}

void Joystick::follow(Vec2 pixel) {
  const Canvas* canvas = Canvas::current();
  const Widget* base = getComponent<Widget>();
  if (!canvas || !base) return;
  const float scale = canvas->scaleFactor();
  const Vec2 offset = pixel - base->pixelRect(canvas->screenSize(), scale).center();
  const Vec2 halfPixels = base->size * 0.5f * scale;
  // A base with no extent on an axis has no rim to measure against: that axis reads 0
  // rather than an infinite or undefined deflection.
  Vec2 v{halfPixels.x > 0.0f ? offset.x / halfPixels.x : 0.0f,
         halfPixels.y > 0.0f ? offset.y / halfPixels.y : 0.0f};
  if (axes == Axes::Horizontal) v.y = 0.0f;
  if (axes == Axes::Vertical) v.x = 0.0f;
  const float length = glm::length(v);
  if (length <= deadZone)
    v = {0.0f, 0.0f};
  else if (length > 1.0f)
    v /= length;
  input_ = v;
}

float Joystick::horizontal() const {
  return snapHorizontal ? snapped(input_.x, true) : input_.x;
}

float Joystick::vertical() const {
  return snapVertical ? snapped(input_.y, false) : input_.y;
}

float Joystick::snapped(float value, bool horizontalAxis) const {
  if (value == 0.0f) return 0.0f;
  if (axes != Axes::Both) return sign(value);
  // 0 straight up, 90 sideways, 180 straight down; either side alike.
  const float fromUp = glm::degrees(std::atan2(std::fabs(input_.x), input_.y));
  if (horizontalAxis)
    return fromUp < kSnapSector || fromUp > 180.0f - kSnapSector ? 0.0f : sign(value);
  return fromUp > 90.0f - kSnapSector && fromUp < 90.0f + kSnapSector ? 0.0f : sign(value);
}

Vec2 Joystick::handleOffset() const {
  const Widget* base = getComponent<Widget>();
  return base ? input_ * (base->size * 0.5f) * handleRange : Vec2{0.0f, 0.0f};
}

}  // namespace engine
