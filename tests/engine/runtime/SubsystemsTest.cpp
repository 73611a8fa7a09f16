// The composition of the subsystems: made once each, gone after the scene, and a scene from
// data that every frame step acts on.

#include <gtest/gtest.h>

#include <string>

#include "engine/animation/ClipPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/runtime/Subsystems.h"
#include "support/RuntimeFixture.h"

namespace {

using engine::Subsystems;

// Notes, as its object is destroyed, which subsystems are still there.
class Witness : public engine::Component {
 public:
  // Points at a string owned by the test. onDestroy writes through it without a check, so it must
  // be set before the object is destroyed and the string must outlive the scene.
  std::string* seen = nullptr;
  void onDestroy() override {
    *seen += engine::PhysicsWorld::current() ? "physics " : "";
    *seen += engine::Canvas::current() ? "canvas " : "";
    *seen += engine::AnimationSystem::current() ? "animation " : "";
    *seen += engine::AudioSystem::current() ? "audio " : "";
    *seen += engine::ParticleSimulator::current() ? "particles" : "";
  }
};

// Only the audio backend is chosen here; the remaining settings keep their defaults. Both
// constructions that must throw use the same settings as the one that succeeds, so the settings
// cannot be the reason for the refusal.
const engine::SubsystemSettings kHeadless{.audio = {.backend = engine::AudioBackend::Loopback}};

// Each subsystem is reached through its own static current(), so five nulls together mean that no
// instance is registered.
bool noneLeft() {
  return !engine::PhysicsWorld::current() && !engine::Canvas::current() &&
         !engine::AnimationSystem::current() && !engine::AudioSystem::current() &&
         !engine::ParticleSimulator::current();
}

class SubsystemsLifetime : public test::EngineFixture {};

TEST_F(SubsystemsLifetime, EachIsMadeOnceAndAllOutliveTheScene) {
  std::string seen;
  {
    // The inner scope ends the subsystems' lifetime before the checks on what was seen, which can
    // only pass once the destructor has taken the scene down.
    Subsystems systems(engine, kHeadless);
    EXPECT_EQ(engine::PhysicsWorld::current(), &systems.physics());
    EXPECT_EQ(engine::Canvas::current(), &systems.canvas());
    EXPECT_EQ(engine::AnimationSystem::current(), &systems.animation());
    EXPECT_EQ(engine::AudioSystem::current(), &systems.audio());
    EXPECT_EQ(engine::ParticleSimulator::current(), &systems.particles());
    EXPECT_NE(systems.animation().eventDispatcher(), nullptr) << "clip events go by name";
    EXPECT_EQ(systems.audio().backend(), engine::AudioBackend::Loopback);

    load([&](engine::Scene& s) { s.createObject("W").addComponent<Witness>().seen = &seen; });
    // The refused constructor must also leave the registered pointers alone, hence the check of
    // physics right after it.
    EXPECT_THROW(Subsystems(engine, kHeadless), engine::ArgumentError)
        << "a second set, while this one lives";
    EXPECT_EQ(engine::PhysicsWorld::current(), &systems.physics()) << "the first set is intact";
    frames(2);
  }
  // The words stand in the order in which onDestroy asks, not in an order of destruction. A
  // subsystem already gone would leave its word out.
  EXPECT_EQ(seen, "physics canvas animation audio particles")
      << "the scene went first, while every subsystem was there";
  EXPECT_EQ(engine.scene(), nullptr);
  EXPECT_TRUE(noneLeft());

  emptyScene();
  // No other set is alive by now, so it is the scene made just before that causes this refusal.
  EXPECT_THROW(Subsystems(engine, kHeadless), engine::ArgumentError)
      << "components made before their subsystems would never join them";
  EXPECT_TRUE(noneLeft());
}

class SubsystemsScene : public test::RuntimeFixture {};

TEST_F(SubsystemsScene, EveryStepActsOnASceneFromData) {
  loadText(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
    {"name": "Crate", "position": [0, 3, 0],
     "components": [{"type": "BoxCollider"}, {"type": "RigidBody", "fields": {"mass": 2}}]},
    {"name": "Press", "components": [{"type": "Widget", "fields": {
        "anchor": [0.5, 0.5], "pivot": [0.5, 0.5], "size": [100, 100]}}]},
    {"name": "Bob", "components": [{"type": "ClipPlayer", "fields": {
        "clips": ["animation/bob/CameraWalk.clip.json"],
        "clip": "animation/bob/CameraWalk.clip.json"}}]},
    {"name": "Speaker", "components": [{"type": "AudioSource", "fields": {
        "clip": "sounds/slide_loop.wav", "loop": true, "playOnAwake": true}}]},
    {"name": "Foam", "components": [{"type": "ParticleSystem", "fields": {
        "emissionRate": 64, "startLifetime": 10}}]}]})");
  auto& crate = object("Crate").transform();
  auto& bob = object("Bob").transform();

  // The touch is never ended, so after 8 frames the widget still counts as pressed. Anchor and
  // pivot of 0.5 put the widget's centre at the touched point.
  engine.input().touchBegan(0, {640, 360});  // the middle of the default 1280 x 720 screen
  frames(8);
  EXPECT_EQ(systems.canvas().pressedObject(0), &object("Press")) << "step 5: the press landed";
  EXPECT_LT(crate.position().y, 3.0f) << "step 4: the crate falls";
  EXPECT_NE(bob.localPosition(), engine::Vec3(0, 0, 0)) << "step 9: the bob clip moves its object";
  EXPECT_EQ(systems.audio().busyVoices(), 1) << "step 11: the loop has a voice";
  // 64 x 8/64 = 8 particles, and with a lifetime of 10 s none has died yet.
  EXPECT_EQ(object("Foam").getComponent<engine::ParticleSystem>()->particleCount(), 8)
      << "step 11: 64 a second for 8 frames of 1/64 s";

  // 8 + 120 = 128 frames of 1/64 s make 2 s in all.
  frames(120);
  // The floor is 1 high and centred at -0.5, so its top is at 0 and a crate of height 1 rests with
  // its centre at 0.5.
  EXPECT_NEAR(crate.position().y, 0.5f, 0.02f) << "the crate rests on the floor";
  EXPECT_EQ(systems.audio().renderedFrames(), 2 * 48000) << "2 s mixed at 48 kHz";
  EXPECT_TRUE(logged->errors().empty()) << logged->errors().front();
}

}  // namespace
