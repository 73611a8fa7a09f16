/*
 * Registers the listener component and picks the one that hears, for the audio system to place
 * sounds around.
 */
#include "engine/audio/AudioListener.h"

#include "engine/core/Scene.h"
#include "engine/reflection/Registration.h"

namespace engine {

namespace {

[[maybe_unused]] const auto kRegistration =
    registerComponent<AudioListener>("AudioListener", [](auto& t) {
      t.doc(
          "The scene's ears, normally on the camera: positioned sounds are panned and attenuated "
          "from it.");
    });
}  // namespace

AudioListener* AudioListener::active(const Scene& scene) {
  const ComponentSet<AudioListener>& all = scene.componentSet<AudioListener>();
  // Runs from the end so the latest match wins; created_ passes over one whose onCreate has not
  // run.
  for (size_t i = all.size(); i-- > 0;)
    if (all[i]->created_ && all[i]->isActiveAndEnabled()) return all[i];
  return nullptr;
}

}  // namespace engine
