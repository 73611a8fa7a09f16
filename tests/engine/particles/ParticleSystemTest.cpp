/*
 * Steps a parent and a child particle system frame by frame and compares their counts, states and
 * positions with values worked out by hand. Both systems play as soon as they are loaded, so tests
 * that need other settings stop and clear the parent before changing them. Expected numbers rest
 * on a frame of 1/64 second.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSimulator.h"
#include "engine/particles/ParticleSystem.h"
#include "support/EngineFixture.h"

namespace {

using engine::ParticleSystem;

// A water foam effect: a system with a child system (bubbles), as a template copy is.
class Foam : public test::EngineFixture {
 protected:
  engine::ParticleSimulator simulator{engine};
  ParticleSystem* foam = nullptr;
  ParticleSystem* bubbles = nullptr;

  void SetUp() override {
    load([&](engine::Scene& s) {
      auto& o = s.createObject("Foam");
      foam = &o.addComponent<ParticleSystem>();
      bubbles = &s.createObject("Bubbles", &o).addComponent<ParticleSystem>();
      for (ParticleSystem* p : {foam, bubbles}) {
        // The rate and the lifetime are whole numbers of frames, which lets the tests demand exact
        // counts.
        p->emissionRate = 64.0f;  // one particle a frame
        p->startLifetime = 0.5f;  // 32 frames
        p->startSpeed = 2.0f;
        p->shape = engine::EmitterShape::Point;
      }
    });
  }
};

TEST_F(Foam, EmitsAtItsRateAndRetiresParticlesAtTheEndOfTheirLifetime) {
  frames(16);
  EXPECT_EQ(foam->particleCount(), 16);
  frames(48);
  EXPECT_EQ(foam->emittedCount(), 64);
  EXPECT_EQ(foam->particleCount(), 32) << "each lives 32 frames: a steady 32";
  // Each moves along +z at its start speed: the oldest has flown 31 frames.
  float farthest = 0.0f;
  // The 32 live particles are 0 to 31 frames old, as a new one first moves the frame after its
  // emission: 2 * 31 / 64 = 0.96875.
  for (const engine::Particle& p : foam->particles())
    farthest = std::max(farthest, p.position.z);
  EXPECT_FLOAT_EQ(farthest, 2.0f * 31.0f / 64.0f);
}

TEST_F(Foam, StoppingEndsEmissionAtOnceWhileLiveParticlesFinishTheirLifetime) {
  frames(40);
  foam->stop();
  EXPECT_TRUE(foam->isStopped());
  EXPECT_TRUE(bubbles->isStopped()) << "stop reaches the children";
  const int64_t emitted = foam->emittedCount();
  // This is 32: 40 emitted less 8 retired. With no replacements one expires each frame, leaving
  // 31, then 1, then 0.
  const int live = foam->particleCount();
  frames(1);
  EXPECT_EQ(foam->emittedCount(), emitted) << "not one more particle";
  EXPECT_EQ(foam->particleCount(), live - 1);
  frames(30);
  EXPECT_EQ(foam->particleCount(), 1) << "the youngest still has a frame to live";
  frames(1);
  EXPECT_EQ(foam->particleCount(), 0);
  EXPECT_EQ(bubbles->particleCount(), 0);

  foam->play();
  EXPECT_TRUE(foam->isPlaying());
  EXPECT_TRUE(bubbles->isPlaying()) << "play reaches the children";
  frames(1);
  EXPECT_EQ(foam->particleCount(), 1);
  EXPECT_EQ(bubbles->particleCount(), 1);
}

TEST_F(Foam, ChildrenCanBeLeftOutAndPlayDoesNotRestart) {
  foam->stop(false);
  EXPECT_TRUE(foam->isStopped());
  EXPECT_TRUE(bubbles->isPlaying());
  frames(10);
  EXPECT_EQ(foam->particleCount(), 0);
  EXPECT_EQ(bubbles->particleCount(), 10);
  bubbles->play();  // already playing
  frames(1);
  // Continuing from 10 to 11 shows that the repeated play neither reset the count nor emitted
  // extra.
  EXPECT_EQ(bubbles->emittedCount(), 11);
}

TEST_F(Foam, ASinglePassEndsItsEmissionAfterItsDurationAndStopsWhenItsLastParticleDies) {
  foam->stop();
  foam->clear();
  foam->looping = false;
  foam->duration = 0.25f;  // 16 frames
  foam->play(false);
  frames(16);
  EXPECT_EQ(foam->emittedCount(), 16);
  EXPECT_FALSE(foam->isEmitting());
  EXPECT_TRUE(foam->isPlaying()) << "its particles are still out";
  // The last particle, emitted in frame 16, expires in frame 48, so the system still plays at
  // frame 47.
  frames(31);
  EXPECT_TRUE(foam->isPlaying());
  frames(1);
  EXPECT_TRUE(foam->isStopped());
  EXPECT_EQ(foam->emittedCount(), 16);
}

TEST_F(Foam, ThePoolIsFixedAndWorldParticlesStayWhereTheyWereEmitted) {
  foam->stop(false);
  foam->clear(false);
  foam->maxParticles = 5;
  foam->simulationSpace = engine::ParticleSpace::World;
  // Without speed, world particles keep z at exactly 0, which the equality test below relies on.
  foam->startSpeed = 0.0f;
  foam->play(false);
  frames(10);
  EXPECT_EQ(foam->particleCount(), 5) << "no more than the pool holds";

  // Moving the emitter leaves its world particles behind; local ones move with it.
  foam->transform().setPosition({0, 0, 100});
  // The pool is still full and nothing has expired after 11 frames, so no particle can appear at
  // the new position.
  frames(1);
  int behind = 0;
  for (const engine::Particle& p : foam->particles())
    behind += p.position.z == 0.0f ? 1 : 0;
  EXPECT_EQ(behind, 5);
  // The oldest has flown 10 frames, about 0.31, and the parent's move to 100 does not show in its
  // stored position.
  for (const engine::Particle& p : bubbles->particles())
    EXPECT_LT(p.position.z, 2.0f) << "local to the emitter";
}

}  // namespace
