// Utilities: the one-shot audio objects.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/loop/Engine.h"
#include "util/Utilities.h"

namespace Quillmark::Utility {

namespace {

// Destroys its object once its clip has played. The source plays on the engine's unscaled
// clock, so the lifetime is counted there too: a slowed game does not keep the object, and a
// sped-up one does not cut the sound off.
class OneShotLifetime : public engine::Component {
 public:
  double end = 0;  // unscaled engine time, s
  void onUpdate() override {
    if (engine::time().unscaledTime() >= end) destroy(gameObject());
  }
};

engine::Ref<engine::AudioSource> playOneShot(const char* function, engine::Vec3 position,
                                             const std::shared_ptr<const engine::AudioClip>& clip,
                                             float volume, float spatialBlend) {
  if (!clip) {
    engine::log().error("ArgumentError: Utilities.{0} without a clip plays nothing", function);
    return nullptr;
  }
  engine::Scene* scene = engine::currentEngine().scene();
  if (!scene)
    throw engine::MissingReferenceError(std::string("Utilities.") + function +
                                        " needs a loaded scene");
  engine::GameObject& object = scene->createObject("OneShotAudio");
  object.transform().setPosition(position);
  auto& source = object.addComponent<engine::AudioSource>();
  source.spatialBlend = spatialBlend;
  source.clip = clip;
  source.volume = volume;
  source.play();
  object.addComponent<OneShotLifetime>().end = engine::time().unscaledTime() + clip->length();
  return source;
}

}  // namespace

engine::Ref<engine::AudioSource> Utilities::PlayOneShot2D(
    engine::Vec3 position, const std::shared_ptr<const engine::AudioClip>& clip, float volume) {
  return playOneShot("PlayOneShot2D", position, clip, volume, 0);
}

engine::Ref<engine::AudioSource> Utilities::PlayOneShot3D(
    engine::Vec3 position, const std::shared_ptr<const engine::AudioClip>& clip, float volume) {
  return playOneShot("PlayOneShot3D", position, clip, volume, 1);
}

}  // namespace Quillmark::Utility
