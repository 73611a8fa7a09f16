// libFuzzer target for a scene played: any bytes either load as a scene, with every subsystem
// but the renderer (physics, the canvas, animation with clip events by name, audio on the
// loopback mixer, particles), or are refused with a LoadError. A loaded scene plays twelve
// frames of scripted input that reaches what a player reaches: the joystick and the run
// button's corner of the screen, a look drag on the right half, a tap, the stance and jump keys
// and the arrows; so the physics, the capsule mover, the player controller, the on-screen
// controls and the callback relays run on the data too. Nothing may escape, crash, leak, hang
// or trip a sanitizer.

#include <cstddef>
#include <cstdint>

#include "engine/core/Random.h"
#include "engine/input/ScriptedInput.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/LoadError.h"
#include "engine/runtime/HeadlessRun.h"
#include "engine/runtime/Subsystems.h"
#include "engine/scene/SceneLoader.h"
#include "fuzz/FuzzSupport.h"

namespace {

using engine::InputEvent;
using engine::Key;

struct Harness {
  engine::ScopedSink sink{std::make_shared<fuzz::Silent>()};
  engine::Engine engine{{.fixedStep = 1.0 / 60.0}};
  engine::Subsystems systems{engine, {.audio = {.backend = engine::AudioBackend::Loopback}}};
  std::shared_ptr<engine::AssetDatabase> assets = fuzz::projectAssets();
};

// The same input every run, from the frame after `start`, so a finding replays.
void script(engine::ScriptedInput& in, int start) {
  in.addAtFrame(start + 1, InputEvent::touchBegan(0, {160, 160}));  // the joystick's base
  in.addAtFrame(start + 2, InputEvent::touchMoved(0, {160, 280}));
  in.addAtFrame(start + 2, InputEvent::touchBegan(1, {1100, 150}));  // the run button's corner
  in.addAtFrame(start + 3, InputEvent::touchBegan(2, {900, 400}));   // a look drag
  in.addAtFrame(start + 4, InputEvent::touchMoved(2, {960, 380}));
  in.addAtFrame(start + 5, InputEvent::touchEnded(2));
  in.holdKey(Key::UpArrow, start + 1, start + 10);
  in.holdKey(Key::LeftShift, start + 2, start + 9);
  in.tapKey(Key::Space, start + 3);
  in.tapKey(Key::LeftControl, start + 5);
  in.tapKey(Key::P, start + 7);
  in.tapKey(Key::P, start + 9);
  in.clickMouseButton(0, start + 6);
  in.addAtFrame(start + 6, InputEvent::mouseMoved({40, -25}));
  in.addAtFrame(start + 8, InputEvent::touchEnded(1));
  in.addAtFrame(start + 10, InputEvent::touchEnded(0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The engine and its subsystems stay from one input to the next; each scene is new.
  // Never destroyed: the process-wide tables it leans on go first at exit.
  static Harness& h = *new Harness;
  engine::Engine& engine = h.engine;
  engine::random().seed(engine::kRunSeed);
  try {
    engine::loadSceneJson(engine, engine::parseSceneText(fuzz::text(data, size), "fuzz.json"),
                          "fuzz.json", h.assets);
  } catch (const engine::LoadError&) {
    return 0;  // refused: the expected answer to most inputs
  }
  if (!engine.scene()) __builtin_trap();  // loaded without error, yet no scene
  engine::ScriptedInput input;
  script(input, static_cast<int>(engine.time().frameCount()));
  engine.addInputSource(input);
  engine.runFrames(12);
  engine.removeInputSource(input);
  engine.unloadScene();
  return 0;
}
