#pragma once
// The screen-space canvas: lays out the widgets of the running scene on the screen and
// delivers presses to them at frame step 5, before the first-frame hooks and the updates, so
// that everything the updates read (a joystick's deflection, a held button) is this frame's.
//
// Create one beside the engine (`Canvas canvas(engine)`); components find it through
// Canvas::current().
//
// Pointers: every finger, and the mouse's primary button in frames without touches (the
// input reports touches as that button too; a press must not arrive twice). A pointer that
// goes down lands on the topmost widget under it that takes pointers: widgets are drawn in
// the scene's hierarchy order, depth-first, so a later sibling covers an earlier one and a
// child covers its parent. The press stays with that widget's object until the pointer goes
// up, even if the finger slides off it; moves in between are delivered as drags. See
// PointerHandler for who receives what.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/loop/Engine.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Widget.h"

namespace engine {

class Button;
class Image;
class Joystick;
class Label;

// A widget and what is drawn with it: the first of each kind on its object, or null.
struct CanvasElement {
  Widget* widget;
  Image* image;
  Button* button;
  Joystick* joystick;
  Label* label;
};

struct CanvasSettings {
  // The screen, in canvas units, that the layout was made for.
  Vec2 referenceResolution{1280.0f, 720.0f};
};

class Canvas final : public FrameSystem {
 public:
  // Registers itself for the user-interface step of `engine`. One may exist at a time; a
  // reference resolution that is not positive on both axes is refused (ArgumentError).
  explicit Canvas(Engine& engine, CanvasSettings settings = {});
  ~Canvas() override;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // The canvas of the running engine, or null.
  static Canvas* current();

  Vec2 referenceResolution() const { return settings_.referenceResolution; }
  // Pixels per canvas unit: the reference layout scaled to fit the screen on both axes.
  float scaleFactor() const;
  Vec2 screenSize() const;  // pixels
  Rect pixelRect(const Widget& widget) const;

  // The topmost widget taking pointers whose rectangle holds `pixel`, or null. Only enabled
  // widgets on active objects count.
  Widget* widgetAt(Vec2 pixel) const;
  // The object holding the press of a pointer, or null when that pointer holds none.
  GameObject* pressedObject(int pointerId) const;

  // The running scene's widgets in drawing order (the hierarchy's, depth-first; the last is on
  // top), those on inactive objects too: users check what they need. Sorted again only when
  // widgets or what is drawn with them come or go, or the hierarchy changes.
  const std::vector<CanvasElement>& elements() const;

  void runFrameStep() override;
  // A pause takes the screen from the player: every press ends, cancelled, as when the
  // platform takes a touch away, so nothing stays held through it.
  void onPauseChanged(bool paused) override;

 private:
  struct Press {
    bool held = false;
    int pointerId = 0;
    Ref<GameObject> target;
    Vec2 pressPosition{0.0f, 0.0f};
    Vec2 position{0.0f, 0.0f};  // last delivered
  };

  void down(int pointerId, Vec2 position);
  void drag(int pointerId, Vec2 position);
  void up(int pointerId, Vec2 position, bool cancelled);
  Press* find(int pointerId);
  const Press* find(int pointerId) const;
  PointerEvent eventFor(const Press& press, Vec2 position) const;
  void sortElements(const Scene& scene) const;

  // What the elements were sorted from: the hierarchy's version and the component sets'.
  struct ElementsKey {
    uint64_t hierarchy = 0, widgets = 0, images = 0, buttons = 0, joysticks = 0, labels = 0;
    bool operator==(const ElementsKey&) const = default;
  };

  Engine& engine_;
  CanvasSettings settings_;
  // Every finger the input tracks, and the mouse.
  std::array<Press, Input::kMaxTouches + 1> presses_{};
  mutable std::vector<CanvasElement> elements_;
  mutable ElementsKey elementsKey_;
};

}  // namespace engine
