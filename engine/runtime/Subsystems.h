#pragma once
// The engine's subsystems, made and owned in one place: the physics world (frame step 4), the
// ads SDK over the game (the overlay part of 5), the user-interface canvas (5), the animation
// system with clip events by name (9), the audio
// system and the particle simulator (11, in that order), and, when asked for, the renderer
// (11, after them). The headless runner, the `umbral`
// executable and the tests that want the whole engine use this, so they all run the same frame.
//
//   engine::Engine engine({.fixedStep = 1.0 / 60.0});
//   engine::Subsystems systems(engine, {.audio = {.backend = engine::AudioBackend::Loopback}});
//   engine::loadSceneFile(engine, "assets/scenes/falling-box.json", assets);
//
// Make it before loading a scene: components join their subsystem in their creation hooks, so
// a collider created before the physics world would never be in it. It is destroyed before the
// engine: it unloads the scene first, while every subsystem its components leave is still
// there, then destroys the subsystems in the reverse order of their making.

#include <memory>
#include <optional>
#include "engine/animation/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"

#include "engine/loop/Engine.h"
#include "engine/particles/ParticleSimulator.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/Skinning.h"
#include "engine/scene/OperationDispatcher.h"
#include "engine/sdk/AdsSystem.h"
#include "engine/ui/Canvas.h"

namespace engine {

struct SubsystemSettings {
  // Automatic (the sound card when one opens) for play; Loopback for headless runs and tests,
  // which mix real audio at the fixed step with no sound card.
  AudioSettings audio;
  CanvasSettings canvas;
  PhysicsSettings physics;
  ads::AdsSettings ads;
  // A renderer of this size, or none. Headless runs and tests without pictures leave it out:
  // drawing in software costs far more than the rest of the frame.
  std::optional<RenderSettings> render;
};

class Subsystems {
 public:
  // ArgumentError when `engine` has a scene already, when one of the subsystems exists already
  // (each may exist once), when a setting is refused (a physics step or a reference resolution
  // that is not positive), when the audio backend asked for cannot be opened, or when a renderer
  // is asked for and no GL context can be made (NoHeadlessGlError, an ArgumentError).
  explicit Subsystems(Engine& engine, SubsystemSettings settings = {});
  // Unloads the engine's scene, then destroys the subsystems, the last made first.
  ~Subsystems();
  Subsystems(const Subsystems&) = delete;
  Subsystems& operator=(const Subsystems&) = delete;

  PhysicsWorld& physics() { return physics_; }
  ads::AdsSystem& ads() { return ads_; }
  Canvas& canvas() { return canvas_; }
  AnimationSystem& animation() { return animation_; }
  AudioSystem& audio() { return audio_; }
  ParticleSimulator& particles() { return particles_; }
  Renderer* renderer() { return renderer_.get(); }  // null unless asked for

 private:
  static Engine& withoutScene(Engine& engine);

  // Members are made in this order and destroyed in the reverse one. The dispatcher comes
  // before the animation system, which holds a pointer to it.
  Engine& engine_;
  PhysicsWorld physics_;
  ads::AdsSystem ads_;
  Canvas canvas_;
  OperationDispatcher events_;
  AnimationSystem animation_;
  AudioSystem audio_;
  ParticleSimulator particles_;
  SkinningSystem skinning_;  // before the renderer: it skins at the render step first
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace engine
