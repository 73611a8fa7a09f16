/*
 * Drives an animator, a clip player, looping and one-shot sounds and a particle system together,
 * and checks that their steady frames make no heap allocation. The fixture attaches the three
 * systems to the engine, and the test builds a small player whose component feeds them new
 * requests on every update. A warm-up comes first, because first use may allocate. The checks
 * after the count show that sound, particles and animation events were really at work, so a count
 * of zero is not that of an idle scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "alloc/AllocationCounter.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/particles/ParticleSimulator.h"
#include "engine/particles/ParticleSystem.h"
#include "support/EngineFixture.h"
#include "support/ProjectAssets.h"

namespace {

using test::assetsRoot;
using test::clipAsset;
using test::readFile;

// Makes a 220 Hz sine at 44100 samples per second: 0.2 s gives 8820 samples. The peak of 8000
// stays well inside the int16_t range, so the cast can't overflow.
engine::AudioClipPtr tone(const char* name, double seconds) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * 44100));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 220.0 * i / 44100));
  return std::make_shared<const engine::AudioClip>(name, 1, 44100, std::move(s));
}

// What the player rig does every frame: animator parameters by name, a head-bob cross-fade
// asked for again and again, footstep one-shots over a looping slide sound.
class Rig : public engine::Component {
 public:
  engine::Animator* body = nullptr;
  engine::ClipPlayer* bob = nullptr;
  engine::AudioSource* feet = nullptr;
  engine::AudioClipPtr step;
  int frame = 0;

  void onUpdate() override {
    ++frame;
    // Integer division makes blocks of 90 updates: 1 to 89 move, 90 to 179 idle, 180 to 269 move
    // again. "Run" flips every 45, so each block sees it both on and off.
    const bool moving = (frame / 90) % 2 == 0;
    body->setBool("Idle", !moving);
    body->setFloat("Movement", moving ? 1.0f : 0.0f);
    body->setFloat("AnimationSpeed", 1.2f);
    body->setBool("Run", (frame / 45) % 2 == 0);
    if (frame % 50 == 0) body->play("PUNCH", 1);
    bob->crossFade(moving ? "CameraWalk" : "CameraIdle");
    if (frame % 8 == 0) feet->playOneShot(step, 0.6f);
  }
};

// Only counts the events it is handed, so the dispatcher adds no allocation of its own to the
// measured frames.
struct CountEvents : engine::AnimationEventDispatcher {
  int count = 0;
  void dispatch(engine::Component&, const engine::AnimationClip&,
                const engine::ClipEvent&) override {
    ++count;
  }
};

class MediaFrameAllocation : public test::EngineFixture {
 protected:
  // The three systems take the engine of the base fixture, which is built before them and
  // destroyed after them.
  engine::AnimationSystem animation{engine};
  engine::AudioSystem audio{engine, {.backend = engine::AudioBackend::Loopback}};
  engine::ParticleSimulator particles{engine};
  CountEvents events;
};

TEST_F(MediaFrameAllocation, APlayingAnimatorClipPlayerLoopAndParticlesAllocateNothing) {
  animation.setEventDispatcher(&events);
  const auto controller = engine::loadAnimatorController(
      readFile(assetsRoot() / "animation/body/Body.controller.json"), "Body", clipAsset);
  const auto walk = clipAsset("animation/bob/CameraWalk.clip.json");
  const auto idle = clipAsset("animation/bob/CameraIdle.clip.json");
  engine::AudioSource* feet = nullptr;
  engine::ParticleSystem* foam = nullptr;
  load([&](engine::Scene& s) {
    auto& player = s.createObject("Player");
    auto& body = s.createObject("Body", &player);
    test::makeBones(*controller, s, body);
    auto& animator = body.addComponent<engine::Animator>();
    animator.controller = controller;
    auto& holder = s.createObject("CameraBob", &player);
    holder.addComponent<engine::AudioListener>();
    auto& bob = holder.addComponent<engine::ClipPlayer>();
    bob.clips = {idle, walk};
    feet = &player.addComponent<engine::AudioSource>();
    feet->clip = tone("slide", 2.0);
    feet->loop = true;
    feet->spatialBlend = 1.0f;
    foam = &s.createObject("Foam", &player).addComponent<engine::ParticleSystem>();
    foam->emissionRate = 200.0f;
    foam->startLifetime = 0.5f;
    auto& rig = player.addComponent<Rig>();
    rig.body = &animator;
    rig.bob = &bob;
    rig.feet = feet;
    rig.step = tone("step", 0.2);
  });
  feet->play();
  // The 240 frames outlast one full 180-update cycle of moving and idling, so both cross-fades and
  // several punches have happened before the count starts. The 360 counted frames then repeat that
  // cycle twice.
  frames(240);  // warm up: every clip bound, the mixer's buffers made, the pool at its size

  test::AllocationCounter counter;
  frames(360);
  EXPECT_EQ(counter.count(), 0u);
  EXPECT_TRUE(feet->isPlaying());
  // At 200 particles a second living 0.5 s, about 100 are alive once steady, so 50 leaves a wide
  // margin.
  EXPECT_GT(foam->particleCount(), 50);
  EXPECT_GT(events.count, 4) << "footstep events of the walk fired during the count";
  EXPECT_TRUE(logged->errors().empty());
}

}  // namespace
