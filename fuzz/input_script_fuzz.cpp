// libFuzzer target for input scripts: any bytes are read as a script against the player rig and
// either refused with a LoadError or run for a few frames; nothing else may escape, crash, leak
// or trip a sanitizer. The rig is loaded again for each script, so what one sets cannot reach
// the next; the engine and its subsystems stay.

#include <cstddef>
#include <cstdint>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/LoadError.h"
#include "engine/runtime/HeadlessRun.h"
#include "engine/runtime/Subsystems.h"
#include "engine/scene/InputScript.h"
#include "engine/scene/SceneLoader.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct Harness {
  engine::ScopedSink sink{std::make_shared<fuzz::Silent>()};
  engine::Engine engine{{.fixedStep = 1.0 / 60.0}};
  engine::Subsystems systems{engine, {.audio = {.backend = engine::AudioBackend::Loopback}}};
  std::shared_ptr<engine::AssetDatabase> assets = fuzz::projectAssets();
  const nlohmann::json rig =
      engine::readSceneFile(std::string(UMBRAL_ASSET_DIR) + "/scenes/player-rig.json");
};

// The engine's clock runs on from one input to the next: each event's frame and time move on by
// as much, so a script starts where the rig was loaded, as in a fresh run.
void shiftToNow(nlohmann::json& document, const engine::Time& now) {
  if (!document.is_object() || !document.contains("events") || !document["events"].is_array())
    return;
  for (nlohmann::json& event : document["events"]) {
    if (!event.is_object()) continue;
    if (auto f = event.find("frame"); f != event.end() && f->is_number_unsigned())
      *f = f->get<uint64_t>() + static_cast<uint64_t>(now.frameCount());
    if (auto t = event.find("time"); t != event.end() && t->is_number() && t->get<double>() >= 0)
      *t = t->get<double>() + now.time();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: the process-wide tables it leans on go first at exit.
  static Harness& h = *new Harness;
  engine::Engine& engine = h.engine;
  engine::random().seed(engine::kRunSeed);
  engine::loadSceneJson(engine, h.rig, "player-rig.json", h.assets);
  std::unique_ptr<engine::InputScript> script;
  try {
    nlohmann::json document = engine::parseSceneText(fuzz::text(data, size), "fuzz.json");
    shiftToNow(document, engine.time());
    script = engine::InputScript::read(document, "fuzz.json", *engine.scene(), h.assets);
  } catch (const engine::LoadError&) {
    return 0;  // refused: the expected answer to most inputs
  }
  engine.addInputSource(*script);
  engine.runFrames(8);
  engine.removeInputSource(*script);
  // What a script may change of the engine beside the scene, back as it was for the next input.
  engine.time().setTimeScale(1.0f);
  engine.input() = engine::Input();
  return 0;
}
