// libFuzzer target for the scene loader: any bytes either load as a scene or are refused with a
// LoadError; nothing else may escape, crash, leak or trip a sanitizer. A loaded scene also runs
// two frames and copies each of its templates, so data that loads must also run.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/LoadError.h"
#include "engine/scene/SceneLoader.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct Harness {
  engine::ScopedSink sink{std::make_shared<fuzz::Silent>()};
  engine::Engine engine{{.fixedStep = 1.0 / 64.0}};
  std::shared_ptr<engine::AssetDatabase> assets = fuzz::projectAssets();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  const std::string_view text = fuzz::text(data, size);
  try {
    engine::loadSceneJson(h.engine, engine::parseSceneText(text, "fuzz.json"), "fuzz.json",
                          h.assets);
  } catch (const engine::LoadError&) {
    return 0;  // refused: the expected answer to most inputs
  }
  if (!h.engine.scene()) __builtin_trap();  // loaded without error, yet no scene
  h.engine.runFrames(2);
  if (engine::Scene* scene = h.engine.scene()) {
    std::vector<engine::GameObject*> templates;
    for (engine::GameObject* root : scene->roots())
      if (engine::isTemplate(*root)) templates.push_back(root);
    for (engine::GameObject* t : templates) {
      try {
        engine::instantiate(*t);
      } catch (const engine::LoadError&) {
      }
    }
    h.engine.runFrames(1);
  }
  h.engine.unloadScene();
  return 0;
}
