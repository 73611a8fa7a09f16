#pragma once
// The player's footstep sounds, on the player object beside the controller, whose state it
// copies every frame: steps on the ground at the capsule's contacts, steps on ladders and in
// water on a timer, a double step on landing, steps called by animation events, and a slide
// loop that fades in and out while the player slides. Everything plays on one audio source;
// every ground, event and landing step comes from the one list `defaultFootsteps`.
//
// Contents: designer fields by heading; public operations; hooks; the per-frame steps (in
// update order); private state.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "player/PlayerSeams.h"
#include "util/RandomHelper.h"

class PlayerController;
struct FootstepsTestAccess;

namespace engine {
struct ComponentType;
class AudioSource;
}  // namespace engine

namespace Umbral::Player {

class FootstepsController : public LandingFootsteps {
 public:
  using Clips = std::vector<std::shared_ptr<const engine::AudioClip>>;

  // --- Designer fields: "Main" ---
  engine::Ref<engine::AudioSource> footstepsAudio;  // plays every step and the slide loop
  Clips defaultFootsteps;                           // ground, event and landing steps
  Clips ladderFootsteps;
  Clips waterFootsteps;
  float playVelocity = 0.1f;           // m/s: faster than this the player counts as moving
  bool allowDefaultFootsteps = false;  // ground, event and landing steps play only when set
  bool eventBasedFootsteps = false;    // PlayFootstep plays only when set
  // --- "Sliding" ---
  std::shared_ptr<const engine::AudioClip> slidingSound;  // the loop
  float slidePlayVelocity = 1;    // m/s: the loop starts and goes on only faster than this
  float slideVolumeSpeed = 5;     // volume per second, fading in
  float slideEndVolumeSpeed = 5;  // volume per second, fading out
  float slidingVolume = 0.75f;    // 0..1, what the loop fades in to
  bool enableSlidingSound = true;
  // --- "Footsteps Volume": scales of a one-shot on the source ---
  float volumeJump = 0.6f;  // landing steps
  float volumeWalk = 0.6f;
  float volumeCrouch = 0.5f;
  float volumeRun = 0.7f;
  float volumeLadder = 0.6f;
  float volumeWater = 0.6f;
  // --- "Next Footstep Wait": seconds of moving between steps, by the earlier step's kind ---
  float idleTime = 0.5f;  // what the step timer reads while the player stands still
  float walkNextWait = 0.1f;
  float crouchNextWait = 0.1f;
  float runNextWait = 0.1f;
  float ladderNextWait = 0.1f;
  float waterNextWait = 0.1f;

  // --- Public operations ---
  // The landing steps: two steps 0.075 s apart, unless on a ladder or in water.
  void OnJump() override;
  // A step called by animation data (a foot's contact in a walk clip), when event steps are on.
  void PlayFootstep();

  // --- Hooks ---
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onControllerHit(const engine::ControllerHit& hit) override;  // the ground steps

 private:
  // --- Per-frame steps, in update order ---
  void copyPlayerState();  // 1: what the controller published
  void timedSteps();       // 2: the step timer; ladder and water steps
  void slideSoundState();  // 3: the loop starts and stops with the slide
  void slideVolume();      // 4: the loop fades in and out; the source is restored after it

  // --- Helpers ---
  // One clip of `clips`, drawn without repeating the previous draw of any list.
  void play(const Clips& clips, float volume);
  void waterStep();
  // The walking, crouched or running step of a ground or event step, by stance.
  void stanceStep(bool setsWait);
  engine::Routine JumpFootsteps();

  // --- Private state ---
  engine::Ref<PlayerController> playerController;
  Quillmark::Helpers::RandomHelper rand;  // one for all lists: no index twice in a row
  float defaultVolume = 1;                // the source's volume at creation, restored after a slide
  bool defaultVolumeTaken = false;
  float nextWaitTime = 0;  // s of moving before the next step
  float waitTime = 0;      // s of moving since the last step
  float playerVelocity = 0;
  int32_t playerState = 0;  // the controller's stance: Stand 0, Crouch 1, Prone 2
  bool isRunning = false;
  bool isOnLadder = false;
  bool isInWater = false;
  bool isSliding = false;
  bool slidePlaying = false;   // the loop is on, fading in or holding
  bool slideVolState = false;  // the loop is audible and must fade out when it stops

  friend struct ::FootstepsTestAccess;
  static const engine::ComponentType* const kRegistration;
};

}  // namespace Umbral::Player
