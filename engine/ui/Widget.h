#pragma once
// The rectangle of a user-interface element on the screen.
//
// A widget is laid out on the screen alone, not inside its parent: its anchor is a point of
// the screen (0, 0 the bottom-left corner, 1, 1 the top-right), its pivot the point of the
// widget that sits `position` canvas units away from the anchor, and its size is in canvas
// units. The canvas turns canvas units into pixels with its scale factor, so a control keeps
// its place at the screen's edge and its share of the screen on any resolution.
//
// The object's other components (button, label, image, joystick, pointer handlers) take
// their rectangle from the widget on their object; the transform plays no part.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

// An axis-aligned rectangle in pixels from the bottom-left; both edges count as inside.
struct Rect {
  Vec2 min{0.0f, 0.0f};
  Vec2 max{0.0f, 0.0f};

  Vec2 center() const { return (min + max) * 0.5f; }
  Vec2 size() const { return max - min; }
  bool contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
};

class Widget : public Component {
 public:
  static constexpr bool kDisallowMultiple = true;

  // --- Designer fields ---
  Vec2 anchor{0.5f, 0.5f};    // fraction of the screen
  Vec2 pivot{0.5f, 0.5f};     // fraction of the widget
  Vec2 position{0.0f, 0.0f};  // canvas units from the anchor to the pivot
  Vec2 size{100.0f, 100.0f};  // canvas units
  // Whether presses land on this widget. Off for decorations and text drawn over a control,
  // so that they do not catch the presses meant for it.
  bool pointerTarget = true;

  // The rectangle on a screen of `screenSize` pixels at `scaleFactor` pixels per canvas unit.
  Rect pixelRect(Vec2 screenSize, float scaleFactor) const;
};

}  // namespace engine
