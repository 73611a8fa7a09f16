/*
 * Makes the shared references and flags reachable by name and raises two of the flags on start.
 * Other components reach this hub through the singleton and read its public fields directly; the
 * component lookups are templates and so live in the header.
 */
#include "shell/ScriptManager.h"

#include "engine/reflection/Registration.h"

namespace Umbral::Systems {
namespace {

[[maybe_unused]] const auto kRegistration =
    engine::registerComponent<ScriptManager>("ScriptManager", [](auto& t) {
      t.doc(
          "The rig's hub of shared references (the cameras, two audio sources) and global script "
          "flags; the player controller and the look take them from it.");

      // The four references are ordinary fields that scene data can fill, unlike the run-time
      // flags further down.
      t.field("MainCamera", &ScriptManager::MainCamera)
          .doc("The camera the player sees through; lean and zoom move it.");
      t.field("ArmsCamera", &ScriptManager::ArmsCamera)
          .doc("The camera that draws the arms; zoom follows the main camera's.");
      t.field("AmbienceSource", &ScriptManager::AmbienceSource)
          .doc("An audio source for ambience, for scene scripts.");
      t.field("SoundEffects", &ScriptManager::SoundEffects)
          .doc("An audio source for sound effects, for scene scripts.");
      // Flags that only run time changes: watch paths and scripts reach them, scenes do not.
      t.field("ScriptEnabledGlobal", &ScriptManager::ScriptEnabledGlobal).runtimeOnly();
      t.field("ScriptGlobalState", &ScriptManager::ScriptGlobalState).runtimeOnly();
      t.field("IsExamineRaycast", &ScriptManager::IsExamineRaycast).runtimeOnly();
      t.field("IsGrabRaycast", &ScriptManager::IsGrabRaycast).runtimeOnly();
    });

}  // namespace

// Both flags are false until this runs, so code that reads them earlier, such as another
// component's onCreate, sees false. The two raycast flags are not touched here and keep their
// value.
void ScriptManager::onStart() {
  ScriptEnabledGlobal = true;
  ScriptGlobalState = true;
}

}  // namespace Umbral::Systems
