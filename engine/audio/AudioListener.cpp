#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/reflection/Registration.h"

namespace engine {

namespace {

[[maybe_unused]] const auto kRegistration =
    registerComponent<AudioListener>("AudioListener", [](auto&) {});

std::vector<AudioListener*>& registry() {
  static std::vector<AudioListener*> listeners;
  return listeners;
}
}  // namespace

AudioListener::AudioListener() {
  registry().push_back(this);
}

AudioListener::~AudioListener() {
  std::erase(registry(), this);
}

AudioListener* AudioListener::active() {
  const std::vector<AudioListener*>& all = registry();
  for (size_t i = all.size(); i-- > 0;)
    if (all[i]->created_ && all[i]->isActiveAndEnabled()) return all[i];
  return nullptr;
}

}  // namespace engine
