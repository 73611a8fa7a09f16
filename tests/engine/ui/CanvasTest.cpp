// The canvas: layout in pixels, which widget a press lands on, and where each pointer's events go.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/core/Errors.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Pointer.h"

namespace {

using engine::PointerEvent;
using engine::Vec2;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Shared by all recorders, so the order of events across different objects can be checked in one
// list.
std::vector<std::string> gEvents;

// Writes "<object> <kind> <pointer> over <object under the pointer>" for every event it gets.
class Recorder : public engine::Component, public engine::PointerHandler {
 public:
  void onPointerDown(const PointerEvent& e) override { note("down", e); }
  void onPointerDrag(const PointerEvent& e) override { note("drag", e); }
  // A cancelled press arrives through the same call as a release and differs only by the flag.
  void onPointerUp(const PointerEvent& e) override { note(e.cancelled ? "cancel" : "up", e); }

 private:
  void note(const char* kind, const PointerEvent& e) {
    // The name before the kind is the object that receives the event; the one after "over" is what
    // lies under the pointer, and "-" stands for nothing. The two differ once a pointer has slid
    // away.
    gEvents.push_back(gameObject().name() + " " + kind + " " + std::to_string(e.pointerId) +
                      " over " + (e.over ? e.over->name() : "-"));
  }
};

class CanvasTest : public test::UiFixture {
 protected:
  // The list outlives each test, so events left by an earlier one must go first.
  void SetUp() override { gEvents.clear(); }
};

TEST_F(CanvasTest, LaysWidgetsOutFromTheirScreenAnchorsAtTheScaleThatFitsTheReference) {
  struct Case {
    const char* name;
    int width, height;
    float scale;
  };
  // The scale is the smaller of width / 1280 and height / 720: 2560 x 720 gives min(2, 1) = 1, and
  // 640 x 720 gives min(0.5, 1) = 0.5.
  const Case scales[] = {
      {"the reference screen", 1280, 720, 1.0f},
      {"1.5 times on both axes", 1920, 1080, 1.5f},
      {"wider: the height decides", 2560, 720, 1.0f},
      {"narrower: the width decides", 640, 720, 0.5f},
  };
  for (const Case& c : scales) {
    SCOPED_TRACE(c.name);
    input().setScreenSize(c.width, c.height);
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), c.scale);
  }

  input().setScreenSize(1920, 1080);  // scale 1.5
  struct Layout {
    const char* name;
    Vec2 anchor, pivot, position, size;
    Vec2 min, max;
  };
  // On each axis, min = anchor * screen + (position - pivot * size) * scale, and max = min + size
  // * scale. For the top-right case in x: 1920 + (-10 - 200) * 1.5 = 1605, then 1605 + 200 * 1.5 =
  // 1905.
  const Layout layouts[] = {
      {"bottom-left corner", {0, 0}, {0, 0}, {20, 30}, {100, 50}, {30, 45}, {180, 120}},
      {"top-right corner, pulled in",
       {1, 1},
       {1, 1},
       {-10, -10},
       {200, 100},
       {1605, 915},
       {1905, 1065}},
      {"screen centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {885, 465}, {1035, 615}},
      {"bottom edge, centred", {0.5f, 0}, {0.5f, 0}, {0, 40}, {300, 60}, {735, 60}, {1185, 150}},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    // A bare widget without an object or scene will do, because the rectangle is worked out from
    // these four values and the canvas.
    engine::Widget w;
    w.anchor = l.anchor;
    w.pivot = l.pivot;
    w.position = l.position;
    w.size = l.size;
    const engine::Rect r = canvas.pixelRect(w);
    EXPECT_FLOAT_EQ(r.min.x, l.min.x);
    EXPECT_FLOAT_EQ(r.min.y, l.min.y);
    EXPECT_FLOAT_EQ(r.max.x, l.max.x);
    EXPECT_FLOAT_EQ(r.max.y, l.max.y);
  }
}

TEST_F(CanvasTest, RefusesASecondCanvas) {
  EXPECT_THROW(engine::Canvas{engine}, engine::ArgumentError);
  EXPECT_EQ(engine::Canvas::current(), &canvas) << "the refused one took nothing over";
}

// Uses no fixture on purpose: CanvasTest already holds a canvas, and a second one is refused with
// the same error type, which would hide whether the resolution was checked.
TEST(CanvasSettingsTest, RefusesAReferenceResolutionThatIsNotPositive) {
  engine::Engine e;
  EXPECT_THROW(engine::Canvas(e, {.referenceResolution = {0, 720}}), engine::ArgumentError);
  EXPECT_THROW(engine::Canvas(e, {.referenceResolution = {1280, -1}}), engine::ArgumentError);
  EXPECT_EQ(engine::Canvas::current(), nullptr);
}

TEST_F(CanvasTest, APressLandsOnTheTopmostWidgetThatTakesPointers) {
  engine::Widget *back = nullptr, *child = nullptr, *front = nullptr;
  load([&](engine::Scene& s) {
    back = &widget(s, "Back", {200, 200}, {200, 200});
    // Child's position is measured on the screen and not from Back, its parent: centre 250 and
    // width 200 span 150 to 350.
    child = &widget(s, "Child", {250, 200}, {200, 200}, &back->gameObject());
    front = &widget(s, "Front", {300, 200}, {200, 200});
  });
  // x 100..300 Back, 150..350 Child, 200..400 Front.
  EXPECT_EQ(canvas.widgetAt({120, 200}), back);
  EXPECT_EQ(canvas.widgetAt({170, 200}), child) << "a child covers its parent";
  EXPECT_EQ(canvas.widgetAt({250, 200}), front) << "a later root covers the earlier hierarchy";
  EXPECT_EQ(canvas.widgetAt({500, 200}), nullptr);

  front->pointerTarget = false;
  EXPECT_EQ(canvas.widgetAt({250, 200}), child) << "a decoration lets presses through";
  front->pointerTarget = true;
  front->setEnabled(false);
  EXPECT_EQ(canvas.widgetAt({250, 200}), child) << "a disabled widget takes none";
  // Front is still disabled here, and Child goes inactive along with its parent, so nothing is
  // left under the point.
  back->gameObject().setActive(false);
  EXPECT_EQ(canvas.widgetAt({250, 200}), nullptr) << "nor the widgets of inactive objects";

  back->gameObject().setActive(true);
  front->setEnabled(true);
  back->gameObject().addComponent<Recorder>();
  child->gameObject().addComponent<Recorder>();
  front->gameObject().addComponent<Recorder>();
  // All three widgets lie under the first tap, and Back also lies under the second, yet only the
  // topmost one records anything: an event is not passed on to the parent or to widgets beneath.
  tap(0, {250, 200});
  tap(1, {170, 200});
  EXPECT_THAT(gEvents, ElementsAre("Front down 0 over Front", "Front up 0 over Front",
                                   "Child down 1 over Child", "Child up 1 over Child"));
}

TEST_F(CanvasTest, TheDrawingOrderIsTheHierarchysAndFollowsItsChanges) {
  engine::Widget *top = nullptr, *panel = nullptr;
  engine::Scene& s = load([&](engine::Scene& scene) {
    top = &widget(scene, "Top", {250, 200}, {200, 200});
    panel = &widget(scene, "Panel", {250, 200}, {200, 200});
  });
  // Every widget in this test covers this same area, so only the drawing order can decide the
  // result.
  const Vec2 at{250, 200};
  EXPECT_EQ(canvas.widgetAt(at), panel) << "the later root covers the earlier";
  // Made first, but now Panel's child: a child covers its parent.
  top->transform().setParent(&panel->transform());
  EXPECT_EQ(canvas.widgetAt(at), top);

  auto& late = widget(s, "Late", {250, 200}, {200, 200});
  EXPECT_EQ(canvas.widgetAt(at), &late) << "a root made during play goes on top";
  // The frame after the destroy lets the removal take effect before the canvas is asked again.
  s.destroy(late.gameObject());
  frames(1);
  EXPECT_EQ(canvas.widgetAt(at), top);

  // What is drawn with a widget joins it when it is added.
  const auto& elements = canvas.elements();
  // Elements run from back to front: Panel, the parent, comes first and Top, drawn over it,
  // second.
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0].widget, panel);
  EXPECT_EQ(elements[1].widget, top);
  EXPECT_EQ(elements[0].image, nullptr);
  auto& image = panel->gameObject().addComponent<engine::Image>();
  // The list is asked for again after the component is added, so the check does not lean on the
  // reference taken before the change.
  EXPECT_EQ(canvas.elements()[0].image, &image);
  auto& label = top->gameObject().addComponent<engine::Label>();
  EXPECT_EQ(canvas.elements()[1].label, &label);
  EXPECT_EQ(canvas.elements()[0].label, nullptr);
}

TEST_F(CanvasTest, EachFingersPressStaysWithTheWidgetItBeganOn) {
  load([&](engine::Scene& s) {
    widget(s, "A", {100, 100}, {100, 100}).gameObject().addComponent<Recorder>();
    widget(s, "B", {400, 100}, {100, 100}).gameObject().addComponent<Recorder>();
  });
  input().touchBegan(3, {100, 100});  // on A
  input().touchBegan(7, {400, 100});  // on B
  input().touchBegan(9, {700, 100});  // on empty screen: nobody hears of it
  engine.step();
  // The receiver stays A while the object under the finger becomes B, which gives "A drag 3 over
  // B" below.
  touchMove(3, {400, 110});  // finger 3 slides onto B
  engine.step();             // no move, no drag
  input().touchEnded(3);
  // Finger 9 now crosses B, but its press began on nothing, so B hears neither this move nor the
  // release.
  input().touchMoved(9, {400, 100});
  engine.step();
  touchUp(7);
  touchUp(9);
  EXPECT_THAT(gEvents, ElementsAre("A down 3 over A", "B down 7 over B", "A drag 3 over B",
                                   "A up 3 over B", "B up 7 over B"));
}

TEST_F(CanvasTest, TheMouseButtonIsOnePointerAndTouchesAreNotCountedTwice) {
  load([&](engine::Scene& s) {
    widget(s, "A", {100, 100}, {100, 100}).gameObject().addComponent<Recorder>();
  });
  input().mouseMovedTo({90, 90});
  input().mouseButtonDown(0);
  engine.step();
  // Leaves A, which spans 50 to 150 on both axes. The drag and the release still go to A, with
  // nothing under the pointer.
  input().mouseMovedTo({95, 300});
  engine.step();
  input().mouseButtonUp(0);
  engine.step();
  const std::string mouse = std::to_string(PointerEvent::kMousePointer);
  EXPECT_THAT(gEvents, ElementsAre("A down " + mouse + " over A", "A drag " + mouse + " over -",
                                   "A up " + mouse + " over -"));

  gEvents.clear();
  tap(0, {100, 100});  // also raises the primary mouse button
  input().mouseMovedTo({120, 110});
  // Press and release both come before the next step, so the canvas must report both from a single
  // frame instead of seeing only the final, released state.
  input().mouseButtonDown(0);
  input().mouseButtonUp(0);  // a click between two frames
  engine.step();
  EXPECT_THAT(gEvents, ElementsAre("A down 0 over A", "A up 0 over A",
                                   "A down " + mouse + " over A", "A up " + mouse + " over A"));
}

TEST_F(CanvasTest, UpReachesAHandlerDisabledSinceTheDownAndNothingBreaksWhenTheTargetIsGone) {
  Recorder* a = nullptr;
  engine::GameObject* b = nullptr;
  load([&](engine::Scene& s) {
    a = &widget(s, "A", {100, 100}, {100, 100}).gameObject().addComponent<Recorder>();
    b = &widget(s, "B", {400, 100}, {100, 100}).gameObject();
    b->addComponent<Recorder>();
  });
  touchDown(0, {100, 100});
  // Disabled in the middle of the press: the drag is withheld, but the up still arrives, so a
  // handler that keeps state from the down can clear it.
  a->setEnabled(false);
  touchMove(0, {110, 100});
  touchUp(0);
  EXPECT_THAT(gEvents, ElementsAre("A down 0 over A", "A up 0 over A"))
      << "no drag while disabled, but the press is not left hanging";

  gEvents.clear();
  touchDown(1, {400, 100});
  // The target is destroyed while finger 1 is still down. The later move and release must reach
  // nobody, log no error and leave no pressed object behind.
  engine.scene()->destroy(*b);
  touchMove(1, {410, 100});
  touchUp(1);
  EXPECT_THAT(gEvents, ElementsAre("B down 1 over B"));
  EXPECT_EQ(canvas.pressedObject(1), nullptr);
  EXPECT_THAT(logged->errors(), IsEmpty());
}

TEST_F(CanvasTest, AButtonClicksWhenAPressBeginsAndEndsOnIt) {
  struct Case {
    const char* name;
    Vec2 down, up;
    bool interactable;
    bool cancel;
    int clicks;
  };
  // The button is centred on (200, 200) and spans 150 to 250, so (230, 180) is still on it; (600,
  // 200) is the centre of the other widget.
  const Vec2 on{200, 200}, alsoOn{230, 180}, off{600, 200};
  const Case cases[] = {
      {"down and up on it", on, alsoOn, true, false, 1},
      {"slid off before the release", on, off, true, false, 0},
      {"pressed elsewhere, released on it", off, on, true, false, 0},
      {"cancelled by the platform", on, on, true, true, 0},
      {"not interactable", on, on, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int clicks = 0;
    engine::Button* button = nullptr;
    // Each case loads a fresh scene, so no handler or pressed state carries over from the case
    // before.
    load([&](engine::Scene& s) {
      button = &widget(s, "Button", on, {100, 100}).gameObject().addComponent<engine::Button>();
      widget(s, "Elsewhere", off, {100, 100});
    });
    button->interactable = c.interactable;
    // Refers to this pass's local counter, so the handler must not run once the pass has ended.
    button->onClick.add([&] { ++clicks; });
    touchDown(0, c.down);
    // Holds for the button that is not interactable as well: it does count as pressed, and only
    // the click is withheld.
    EXPECT_EQ(button->pressed(), c.down == on);
    // The move and the release fall in the same frame, so the release has to be judged at the new
    // position: sliding from 200 to 600 gives no click.
    input().touchMoved(0, c.up);
    c.cancel ? input().touchCancelled(0) : input().touchEnded(0);
    engine.step();
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_FALSE(button->pressed());
  }
}

}  // namespace
