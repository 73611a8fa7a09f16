#pragma once
// A running engine with a canvas, the log captured, and helpers to place widgets and to press
// the screen. The canvas's reference resolution is the input's default screen (1280 x 720), so
// canvas units are pixels until a test changes the screen size.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/loop/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widget.h"

namespace test {

class UiFixture : public ::testing::Test {
 protected:
  explicit UiFixture(double step = 1.0 / 64.0) : engine{{.fixedStep = step}} {}

  std::shared_ptr<engine::MemorySink> logged = std::make_shared<engine::MemorySink>();
  engine::ScopedSink sink{logged};
  engine::Engine engine;
  engine::Canvas canvas{engine};

  void TearDown() override { engine.unloadScene(); }

  template <class Build>
  engine::Scene& load(Build&& build) {
    engine.loadScene("Test", std::forward<Build>(build));
    return *engine.scene();
  }
  void frames(int n) { engine.runFrames(n); }
  engine::Input& input() { return engine.input(); }

  // A widget anchored at the screen's bottom-left, its centre `center` canvas units from there.
  static engine::Widget& widget(engine::Scene& s, const std::string& name, engine::Vec2 center,
                                engine::Vec2 size, engine::GameObject* parent = nullptr) {
    auto& w = s.createObject(name, parent).addComponent<engine::Widget>();
    w.anchor = {0, 0};
    w.position = center;
    w.size = size;
    return w;
  }
  engine::Vec2 centerOf(const engine::Widget& w) const { return canvas.pixelRect(w).center(); }

  // One frame each: the event is applied at the next frame's input step.
  void touchDown(int finger, engine::Vec2 at) {
    input().touchBegan(finger, at);
    engine.step();
  }
  void touchMove(int finger, engine::Vec2 to) {
    input().touchMoved(finger, to);
    engine.step();
  }
  void touchUp(int finger) {
    input().touchEnded(finger);
    engine.step();
  }
  void tap(int finger, engine::Vec2 at) {
    touchDown(finger, at);
    touchUp(finger);
  }
};

}  // namespace test
