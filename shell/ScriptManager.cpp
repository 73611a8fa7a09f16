#include "shell/ScriptManager.h"

#include "engine/reflection/Registration.h"

namespace Umbral::Systems {
namespace {

[[maybe_unused]] const auto kRegistration =
    engine::registerComponent<ScriptManager>("ScriptManager", [](auto& t) {
      t.field("MainCamera", &ScriptManager::MainCamera);
      t.field("ArmsCamera", &ScriptManager::ArmsCamera);
      t.field("AmbienceSource", &ScriptManager::AmbienceSource);
      t.field("SoundEffects", &ScriptManager::SoundEffects);
      // Flags that only run time changes: watch paths and scripts reach them, scenes do not.
      t.field("ScriptEnabledGlobal", &ScriptManager::ScriptEnabledGlobal).runtimeOnly();
      t.field("ScriptGlobalState", &ScriptManager::ScriptGlobalState).runtimeOnly();
      t.field("IsExamineRaycast", &ScriptManager::IsExamineRaycast).runtimeOnly();
      t.field("IsGrabRaycast", &ScriptManager::IsGrabRaycast).runtimeOnly();
    });

}  // namespace

void ScriptManager::onStart() {
  ScriptEnabledGlobal = true;
  ScriptGlobalState = true;
}

}  // namespace Umbral::Systems
