/*
 * Turns touches and the mouse button into presses on widgets and hands them to the components of
 * the pressed object. runFrameStep reads the input and calls down, drag and up, which keep one
 * slot of presses_ for each held pointer and send events out through deliver. The slot decides who
 * receives a drag or an up; the hit test made for each event only fills its `over`. Hit tests walk
 * elements() backwards, a cached list that is rebuilt when the version numbers it was sorted from
 * change.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"

namespace engine {

namespace {

// Set by the constructor once its checks have passed and cleared by the destructor, so a refused
// second canvas leaves the first one current.
Canvas* gCurrent = nullptr;

enum class Delivery { Down, Drag, Up };

void deliver(GameObject& object, Delivery kind, const PointerEvent& event) {
  // By index: a handler may add components to its object.
  const auto& components = object.components();
  // The size is read again on each pass, so a component added by a handler is reached in the same
  // delivery.
  for (size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    auto* handler = dynamic_cast<PointerHandler*>(c);
    if (!handler) continue;
    // Tested just before each call: a handler that disables a later component keeps a down or drag
    // from it, but not an up.
    if (kind != Delivery::Up && !c->isActiveAndEnabled()) continue;
    callGuarded([&] {
      switch (kind) {
        case Delivery::Down:
          handler->onPointerDown(event);
          break;
        case Delivery::Drag:
          handler->onPointerDrag(event);
          break;
        case Delivery::Up:
          handler->onPointerUp(event);
          break;
      }
    });
  }
}

}  // namespace

Canvas::Canvas(Engine& engine, CanvasSettings settings) : engine_(engine), settings_(settings) {
  if (gCurrent) throw ArgumentError("Only one canvas may exist at a time");
  const Vec2 r = settings_.referenceResolution;
  // Written as a negated comparison so that NaN is refused too; scaleFactor divides by both
  // values.
  if (!(r.x > 0.0f) || !(r.y > 0.0f))
    throw ArgumentError("The canvas needs a positive reference resolution, not " +
                        std::to_string(r.x) + " x " + std::to_string(r.y));
  gCurrent = this;
  engine_.addSystem(FrameStep::UserInterface, *this);
}

Canvas::~Canvas() {
  engine_.removeSystem(*this);
  gCurrent = nullptr;
}

Canvas* Canvas::current() {
  return gCurrent;
}

Vec2 Canvas::screenSize() const {
  const Input& in = engine_.input();
  return {static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())};
}

// The smaller ratio wins, so the whole reference layout fits. For 1280 x 720 on a 2400 x 1080
// screen the ratios are 1.875 and 1.5, and the factor is 1.5.
float Canvas::scaleFactor() const {
  const Vec2 ratio = screenSize() / settings_.referenceResolution;
  return std::min(ratio.x, ratio.y);
}

Rect Canvas::pixelRect(const Widget& widget) const {
  return widget.pixelRect(screenSize(), scaleFactor());
}

Widget* Canvas::widgetAt(Vec2 pixel) const {
  const std::vector<CanvasElement>& all = elements();
  const Vec2 screen = screenSize();
  const float scale = scaleFactor();
  // From the top down: the first hit is the one drawn over the others.
  for (size_t i = all.size(); i-- > 0;) {
    Widget& w = *all[i].widget;
    const GameObject& object = w.gameObject();
    if (object.activeInHierarchy() && !object.destroying() && w.enabled() && w.pointerTarget &&
        w.pixelRect(screen, scale).contains(pixel))
      return &w;
  }
  return nullptr;
}

// Returns a reference to the cache, which a later call may refill: do not hold it, or an iterator
// into it, across code that can change the scene.
const std::vector<CanvasElement>& Canvas::elements() const {
  const Scene* scene = engine_.scene();
  if (!scene) {
    elements_.clear();
    elementsKey_ = {};
    return elements_;
  }
  // The image, button, joystick and label sets count as well as the widgets, because each element
  // stores pointers to those components.
  const ElementsKey key{scene->hierarchyVersion(),
                        scene->componentSet<Widget>().version(),
                        scene->componentSet<Image>().version(),
                        scene->componentSet<Button>().version(),
                        scene->componentSet<Joystick>().version(),
                        scene->componentSet<Label>().version()};
  if (key != elementsKey_) {
    elementsKey_ = key;
    sortElements(*scene);
  }
  return elements_;
}

void Canvas::sortElements(const Scene& scene) const {
  elements_.clear();
  for (Widget* w : scene.componentSet<Widget>()) {
    const GameObject& o = w->gameObject();
    elements_.push_back({w, o.getComponent<Image>(), o.getComponent<Button>(),
                         o.getComponent<Joystick>(), o.getComponent<Label>()});
  }
  std::sort(elements_.begin(), elements_.end(),
            [&](const CanvasElement& a, const CanvasElement& b) {
              return scene.hierarchyOrder(a.widget->gameObject()) <
                     scene.hierarchyOrder(b.widget->gameObject());
            });
}

GameObject* Canvas::pressedObject(int pointerId) const {
  const Press* p = find(pointerId);
  return p ? p->target.get() : nullptr;
}

Canvas::Press* Canvas::find(int pointerId) {
  for (Press& p : presses_)
    if (p.held && p.pointerId == pointerId) return &p;
  return nullptr;
}

const Canvas::Press* Canvas::find(int pointerId) const {
  return const_cast<Canvas*>(this)->find(pointerId);
}

// Runs a fresh hit test at `position`, so `over` may differ from the pressed object. `cancelled`
// stays false here; up sets it afterwards.
PointerEvent Canvas::eventFor(const Press& press, Vec2 position) const {
  PointerEvent e;
  e.pointerId = press.pointerId;
  e.position = position;
  e.pressPosition = press.pressPosition;
  Widget* over = widgetAt(position);
  e.over = over ? &over->gameObject() : nullptr;
  return e;
}

// A press that hits no widget takes no slot, so the later moves and the release of that pointer
// are ignored, even if it slides onto a widget.
void Canvas::down(int pointerId, Vec2 position) {
  if (find(pointerId)) return;  // the input never begins a pointer twice; keep the first press
  Widget* hit = widgetAt(position);
  if (!hit) return;
  const auto free =
      std::find_if(presses_.begin(), presses_.end(), [](const Press& p) { return !p.held; });
  if (free == presses_.end()) return;  // more pointers than the input tracks: cannot happen
  *free = Press{true, pointerId, &hit->gameObject(), position, position};
  deliver(hit->gameObject(), Delivery::Down, eventFor(*free, position));
}

void Canvas::drag(int pointerId, Vec2 position) {
  Press* p = find(pointerId);
  // An unmoved pointer sends no drag. The mouse relies on this, since runFrameStep calls drag for
  // it in every frame it is held.
  if (!p || p->position == position) return;
  p->position = position;
  if (GameObject* target = p->target.get())
    if (target->activeInHierarchy() && !target->destroying())
      deliver(*target, Delivery::Drag, eventFor(*p, position));
}

void Canvas::up(int pointerId, Vec2 position, bool cancelled) {
  Press* p = find(pointerId);
  if (!p) return;
  // Freed before delivery: a handler that reads pressedObject sees the press over.
  const Press press = *p;
  *p = Press{};
  // Unlike drag, this does not ask whether the object is active, so that its components can let go
  // of the press.
  if (GameObject* target = press.target.get()) {
    PointerEvent e = eventFor(press, position);
    e.cancelled = cancelled;
    deliver(*target, Delivery::Up, e);
  }
}

void Canvas::onPauseChanged(bool paused) {
  if (!paused) return;
  // up clears the very slot that `p` refers to; its arguments are passed by value, so they outlive
  // that. After the pause, a finger still down has no press until it begins a new touch.
  for (const Press& p : presses_)
    if (p.held) up(p.pointerId, p.position, true);
}

void Canvas::runFrameStep() {
  const Input& in = engine_.input();
  for (int i = 0; i < in.touchCount(); ++i) {
    const Touch& t = in.touch(i);
    switch (t.phase) {
      case TouchPhase::Began:
        down(t.fingerId, t.position);
        break;
      case TouchPhase::Moved:
        drag(t.fingerId, t.position);
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
        up(t.fingerId, t.position, false);
        break;
      case TouchPhase::Cancelled:
        up(t.fingerId, t.position, true);
        break;
    }
  }

  // Touches raise the primary button too, so a down edge in a frame with touches is theirs.
  constexpr int kMouse = PointerEvent::kMousePointer;
  const Vec2 mouse = in.mousePosition();
  if (in.getMouseButtonDown(0) && in.touchCount() == 0) down(kMouse, mouse);
  // Not tied to the touch count: a mouse press that has begun is followed to its end even if
  // touches arrive meanwhile.
  if (find(kMouse)) {
    drag(kMouse, mouse);
    // The second test ends the press when the button is no longer down but no release edge was
    // seen in this step.
    if (in.getMouseButtonUp(0) || !in.getMouseButton(0)) up(kMouse, mouse, false);
  }
}

}  // namespace engine
