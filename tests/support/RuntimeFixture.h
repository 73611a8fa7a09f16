#pragma once
// A running engine with every subsystem (physics, canvas, animation with clip events by name,
// audio on the loopback mixer, particles), the project's asset folder, and scenes from JSON
// text.

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/AssetDatabase.h"
#include "engine/runtime/Subsystems.h"
#include "engine/scene/SceneLoader.h"
#include "support/EngineFixture.h"

namespace test {

class RuntimeFixture : public EngineFixture {
 protected:
  engine::Subsystems systems{engine, {.audio = {.backend = engine::AudioBackend::Loopback}}};
  std::shared_ptr<engine::AssetDatabase> assets =
      std::make_shared<engine::AssetDatabase>(std::string(UMBRAL_SOURCE_DIR) + "/assets");

  // Loads scene text (comments allowed) as the file "test.json"; its creation hooks run
  // before this returns. LoadError when the data is refused.
  engine::Scene& loadText(std::string_view text) {
    engine::loadSceneJson(engine, engine::parseSceneText(text, "test.json"), "test.json", assets);
    return *engine.scene();
  }
  engine::GameObject& object(std::string_view path) {
    engine::GameObject* found = engine.scene()->findByPath(path);
    if (!found) throw engine::ArgumentError("no object '" + std::string(path) + "'");
    return *found;
  }
};

}  // namespace test
