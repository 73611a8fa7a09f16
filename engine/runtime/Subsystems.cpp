#include "engine/runtime/Subsystems.h"

#include "engine/core/Errors.h"

namespace engine {

Subsystems::Subsystems(Engine& engine, SubsystemSettings settings)
    : engine_(withoutScene(engine)),
      physics_(engine_, settings.physics),
      ads_(engine_, settings.ads),
      canvas_(engine_, settings.canvas),
      animation_(engine_),
      audio_(engine_, settings.audio),
      particles_(engine_),
      skinning_(engine_) {
  animation_.setEventDispatcher(&events_);
  if (settings.render) renderer_ = std::make_unique<Renderer>(engine_, *settings.render);
}

Subsystems::~Subsystems() {
  // The components' destruction hooks leave their subsystems (a collider its world, a source
  // its voices), so the scene goes while every subsystem is still there.
  engine_.unloadScene();
  renderer_.reset();
  animation_.setEventDispatcher(nullptr);
}

Engine& Subsystems::withoutScene(Engine& engine) {
  if (engine.scene())
    throw ArgumentError(
        "Make the subsystems before loading a scene: components join them when they are "
        "created");
  return engine;
}

}  // namespace engine
