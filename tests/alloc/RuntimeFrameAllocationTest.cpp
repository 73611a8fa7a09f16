/*
 * Loads a whole scene from JSON text and checks that its steady frames make no heap allocation,
 * even where animation events call component methods by name. A test component, registered under a
 * name of its own, plays a footstep sound when the walk clip's event calls it, and regularly
 * starts a punch whose event finds no receiver. The warm-up has to cover both paths, since the
 * first failed call is the one that logs an error. The final checks show that steps went on during
 * the count and that the error was not logged again.
 */
#include <gtest/gtest.h>

#include "alloc/AllocationCounter.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/reflection/Registration.h"
#include "support/RuntimeFixture.h"

namespace {

// The walk's footstep events play a one-shot on the object's source; every 50 frames a punch
// on the upper layer fires a SendEvent that no component here has, so the error path is
// crossed again and again after its one report.
class Footsteps : public engine::Component {
 public:
  engine::AudioClipPtr step;
  int steps = 0;
  int frame = 0;

  // Called by name through the registration below. The object must also carry an AudioSource, as
  // the lookup's result is used without a check.
  void PlayFootstep() {
    ++steps;
    gameObject().getComponent<engine::AudioSource>()->playOneShot(step, 0.6f);
  }
  void onUpdate() override {
    if (++frame % 50 == 0) gameObject().getComponent<engine::Animator>()->play("PUNCH", 1);
  }
};

// Runs during static initialisation, before any test, so the scene text can name the type and the
// walk's event can find the operation. The variable itself is never read.
[[maybe_unused]] const auto kFootsteps =
    engine::registerComponent<Footsteps>("AllocTestFootsteps", [](auto& t) {
      t.field("step", &Footsteps::step);
      t.operation("PlayFootstep", &Footsteps::PlayFootstep);
    });

class RuntimeFrameAllocation : public test::RuntimeFixture {};

TEST_F(RuntimeFrameAllocation, AWholeSceneWithEventsByNameAllocatesNothing) {
  loadText(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
    {"name": "Crate", "position": [2, 3, 0], "rotation": [20, 0, 35],
     "components": [{"type": "BoxCollider"}, {"type": "RigidBody"}]},
    {"name": "Body", "components": [
       {"type": "Animator", "fields": {"controller": "animation/body/Body.controller.json"}},
       {"type": "AudioSource", "fields": {"spatialBlend": 1}},
       {"type": "AllocTestFootsteps", "fields": {"step": "sounds/footstep_01.wav"}}]},
    {"name": "Bob", "components": [{"type": "ClipPlayer", "fields": {
        "clips": ["animation/bob/CameraWalk.clip.json"],
        "clip": "animation/bob/CameraWalk.clip.json"}}]},
    {"name": "Speaker", "components": [{"type": "AudioSource", "fields": {
        "clip": "sounds/slide_loop.wav", "loop": true, "playOnAwake": true}}]},
    {"name": "Foam", "components": [{"type": "ParticleSystem", "fields": {
        "emissionRate": 200, "startLifetime": 0.5}}]}]})");
  // With "Idle" off and "Movement" at 1 the controller walks, and the walk is what fires the
  // footstep events.
  auto& body = *object("Body").getComponent<engine::Animator>();
  body.setBool("Idle", false);
  body.setFloat("Movement", 1.0f);
  const auto& feet = *object("Body").getComponent<Footsteps>();
  // Punches start on updates 50, 100, 150 and 200, so the failing event is met well before the
  // count.
  frames(240);  // warm up: bones bound, calls bound, the error reported, buffers made

  const int stepsBefore = feet.steps;
  const size_t errorsBefore = logged->errors().size();
  test::AllocationCounter counter;
  frames(360);
  EXPECT_EQ(counter.count(), 0u);
  EXPECT_GT(feet.steps, stepsBefore + 4) << "footstep events fired during the count";
  EXPECT_EQ(errorsBefore, 1u) << "the punch's SendEvent, reported once";
  // More punches fall inside the 360 counted frames, yet the number of errors stays the same.
  EXPECT_EQ(logged->errors().size(), errorsBefore);
  // 200 a second living 0.5 s settle at about 100 particles.
  EXPECT_GT(object("Foam").getComponent<engine::ParticleSystem>()->particleCount(), 50);
}

}  // namespace
