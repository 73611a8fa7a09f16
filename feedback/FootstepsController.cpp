/*
 * Plays the player's step, jump and slide sounds on one shared audio source. Each update copies
 * the player's state, plays ladder and water steps when their wait has passed, then starts or
 * fades the slide loop. Ground steps come from onControllerHit instead, which uses the copied
 * state and the same waitTime and nextWaitTime pair. PlayFootstep and OnJump are entry points
 * outside that timing: they neither read nor reset the wait. The slide loop borrows the source's
 * clip, loop flag and volume, and gives them back when its fade-out ends.
 */
#include "feedback/FootstepsController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/math/Math.h"
#include "engine/reflection/Registration.h"
#include "player/PlayerController.h"

namespace Umbral::Player {

namespace {
// Plain integers, because playerState holds the character state as one. A state that is neither of
// these two gets no timed, contact or event step.
constexpr int32_t kStand = static_cast<int32_t>(PlayerController::CharacterState::Stand);
constexpr int32_t kCrouch = static_cast<int32_t>(PlayerController::CharacterState::Crouch);
constexpr float kLandingStepGap = 0.075f;  // s between the two landing steps
}  // namespace

// ---------------------------------------------------------------------------------------------
// Scene data
// ---------------------------------------------------------------------------------------------

const engine::ComponentType* const FootstepsController::kRegistration = engine::registerComponent<
    FootstepsController>("FootstepsController", [](auto& t) {
  t.doc("The player's footstep, landing and slide sounds, beside the PlayerController.");
  using F = FootstepsController;
  t.field("footstepsAudio", &F::footstepsAudio)
      .label("Main")
      .doc("The audio source every step, landing and slide sound plays on.");
  t.field("defaultFootsteps", &F::defaultFootsteps)
      .label("Main")
      .doc("Step sounds on the ground, one drawn at random per step.");
  t.field("ladderFootsteps", &F::ladderFootsteps).label("Main").doc("Step sounds on ladders.");
  t.field("waterFootsteps", &F::waterFootsteps).label("Main").doc("Step sounds in water.");
  t.field("playVelocity", &F::playVelocity).range(0, 1000).unit("m/s").label("Main");
  t.field("allowDefaultFootsteps", &F::allowDefaultFootsteps).label("Main");
  t.field("eventBasedFootsteps", &F::eventBasedFootsteps).label("Main");
  t.field("slidingSound", &F::slidingSound)
      .label("Sliding")
      .doc("The loop that fades in while the player slides.");
  t.field("slidePlayVelocity", &F::slidePlayVelocity).range(0, 1000).unit("m/s").label("Sliding");
  t.field("slideVolumeSpeed", &F::slideVolumeSpeed).range(0, 1000).unit("1/s").label("Sliding");
  t.field("slideEndVolumeSpeed", &F::slideEndVolumeSpeed)
      .range(0, 1000)
      .unit("1/s")
      .label("Sliding");
  t.field("slidingVolume", &F::slidingVolume).range(0, 1).label("Sliding");
  t.field("enableSlidingSound", &F::enableSlidingSound).label("Sliding");
  t.field("volumeJump", &F::volumeJump).range(0, 10).label("Footsteps Volume");
  t.field("volumeWalk", &F::volumeWalk).range(0, 10).label("Footsteps Volume");
  t.field("volumeCrouch", &F::volumeCrouch).range(0, 10).label("Footsteps Volume");
  t.field("volumeRun", &F::volumeRun).range(0, 10).label("Footsteps Volume");
  t.field("volumeLadder", &F::volumeLadder).range(0, 10).label("Footsteps Volume");
  t.field("volumeWater", &F::volumeWater).range(0, 10).label("Footsteps Volume");
  t.field("idleTime", &F::idleTime).range(0, 1000).unit("s").label("Next Footstep Wait");
  t.field("walkNextWait", &F::walkNextWait).range(0, 1000).unit("s").label("Next Footstep Wait");
  t.field("crouchNextWait", &F::crouchNextWait)
      .range(0, 1000)
      .unit("s")
      .label("Next Footstep Wait");
  t.field("runNextWait", &F::runNextWait).range(0, 1000).unit("s").label("Next Footstep Wait");
  t.field("ladderNextWait", &F::ladderNextWait)
      .range(0, 1000)
      .unit("s")
      .label("Next Footstep Wait");
  t.field("waterNextWait", &F::waterNextWait).range(0, 1000).unit("s").label("Next Footstep Wait");
  // Run-time state, for watch paths.
  t.field("waitTime", &F::waitTime).runtimeOnly();
  t.field("nextWaitTime", &F::nextWaitTime).runtimeOnly();
  t.field("slidePlaying", &F::slidePlaying).runtimeOnly();
  t.operation("PlayFootstep", &F::PlayFootstep);
  t.operation("OnJump", &F::OnJump);
});

// ---------------------------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------------------------

void FootstepsController::onCreate() {
  // Both lookups may come up empty here; onStart tries again before it reports an error.
  playerController = getComponent<PlayerController>();
  if (engine::AudioSource* source = footstepsAudio.get()) {
    defaultVolume = source->volume;
    defaultVolumeTaken = true;
  }
}

// A rig without its source or its controller is told once and stays silent, rather than
// failing in every frame. A rig built in code may set the source after creation.
void FootstepsController::onStart() {
  if (!playerController) playerController = getComponent<PlayerController>();
  if (!playerController)
    engine::log().error(
        "NullReferenceError: FootstepsController on '{0}' has no PlayerController beside it: "
        "no footsteps",
        gameObject().path());
  if (engine::AudioSource* source = footstepsAudio.get()) {
    // Keeps the value taken in onCreate if there was one. slideVolume puts this volume back after
    // a slide, so it must be the source's own and not one from the middle of a fade.
    if (!defaultVolumeTaken) defaultVolume = source->volume;
    defaultVolumeTaken = true;
  } else {
    engine::log().error(
        "NullReferenceError: FootstepsController on '{0}' has no footstepsAudio: no footsteps",
        gameObject().path());
  }
}

// The order matters: the later steps read the state copied first, and slideSoundState comes before
// slideVolume so that a loop started at volume 0 begins to fade in during the same frame.
void FootstepsController::onUpdate() {
  if (!playerController || !footstepsAudio) return;
  copyPlayerState();  // 1
  timedSteps();       // 2: ladder and water steps; ground steps come from the contacts
  slideSoundState();  // 3
  slideVolume();      // 4
}

// The ground steps: at most one per contact the capsule reports while it moves.
void FootstepsController::onControllerHit(const engine::ControllerHit& /*hit*/) {
  if (!playerController || !footstepsAudio) return;
  // waitTime grows in timedSteps, not here, so many contacts in one frame give one step as long as
  // nextWaitTime is above 0. Everything but IsGrounded is the copy from the last update.
  if (playerVelocity <= playVelocity || (playerState != kStand && playerState != kCrouch) ||
      waitTime < nextWaitTime || isInWater || isOnLadder || isSliding ||
      !playerController->IsGrounded())
    return;
  if (defaultFootsteps.empty() || !allowDefaultFootsteps) {
    waitTime = 0;  // a silent step
    return;
  }
  // Sets nextWaitTime from the stance of this step, so a change from walking to running affects
  // the gap only after the next step.
  stanceStep(true);
  waitTime = 0;
}

// ---------------------------------------------------------------------------------------------
// Per-frame steps
// ---------------------------------------------------------------------------------------------

void FootstepsController::copyPlayerState() {
  // onControllerHit, stanceStep, PlayFootstep and OnJump read these copies too, so between updates
  // they see the state of the last one.
  const PlayerController& p = *playerController;
  playerVelocity = p.velMagnitude;
  playerState = static_cast<int32_t>(p.characterState);
  isRunning = p.isRunning;
  isInWater = p.isInWater;
  isOnLadder = p.ladderReady;
  isSliding = p.sliding;
}

void FootstepsController::timedSteps() {
  if (playerVelocity <= playVelocity) {
    // Standing still presets the wait, so the first step after a stop comes sooner or later as
    // idleTime is set. With idleTime 0.3 and nextWaitTime 0.5, it is due 0.2 s after moving off.
    waitTime = idleTime;
    return;
  }
  // Counts for ground steps as well, which is why it runs before the ladder and water tests.
  waitTime += engine::time().deltaTime();
  if ((playerState != kStand && playerState != kCrouch) || waitTime < nextWaitTime) return;
  // The ladder goes before water: water steps sound on a ladder only when it has no clips of its
  // own. With neither, the wait just starts over.
  if (isOnLadder) {
    if (!ladderFootsteps.empty()) {
      play(ladderFootsteps, volumeLadder);
      nextWaitTime = ladderNextWait;
      waitTime = 0;
    } else if (isInWater) {
      waterStep();
    } else {
      waitTime = 0;
    }
  } else if (isInWater) {
    waterStep();
  }
}

void FootstepsController::slideSoundState() {
  if (playerVelocity <= slidePlayVelocity) {
    // Marks the loop as ended even if the player is still sliding, so slideVolume fades it out;
    // speeding up again within the slide starts it afresh.
    slidePlaying = false;
    return;
  }
  if (!enableSlidingSound || !slidingSound) return;
  if (isSliding && !slidePlaying) {
    // Starts silent and fades in; a slide that starts again while the loop fades out
    // restarts it from the beginning.
    engine::AudioSource& source = *footstepsAudio;
    source.clip = slidingSound;
    source.volume = 0;
    source.loop = true;
    source.play();
    slidePlaying = true;
    // No fade-out is owed yet; slideVolume sets this once it has begun to raise the volume.
    slideVolState = false;
  } else if (!isSliding) {
    slidePlaying = false;
  }
}

void FootstepsController::slideVolume() {
  engine::AudioSource& source = *footstepsAudio;
  const float dt = engine::time().deltaTime();
  if (slidePlaying) {
    // The speed is volume per second: reaching a slidingVolume of 0.5 at a speed of 2 takes about
    // 0.25 s.
    source.volume = engine::moveTowards(source.volume, slidingVolume, dt * slideVolumeSpeed);
    // Remembers that the source is lent to the loop. Without it, the branch below would stop the
    // source and reset its volume in frames with no slide at all.
    slideVolState = true;
  } else if (slideVolState) {
    source.volume = engine::moveTowards(source.volume, 0, dt * slideEndVolumeSpeed);
    if (engine::approximately(source.volume, 0)) {
      // Back to the footstep settings it had before the slide.
      source.stop();
      source.clip = nullptr;
      source.loop = false;
      source.volume = defaultVolume;
      slideVolState = false;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------------------------

void FootstepsController::play(const Clips& clips, float volume) {
  // The list must not be empty: the drawn index is used unchecked, and the size passed as upper
  // bound must itself never be drawn.
  const int i = rand.Range(0, static_cast<int>(clips.size()));
  footstepsAudio->playOneShot(clips[static_cast<size_t>(i)], volume);
}

void FootstepsController::waterStep() {
  if (!waterFootsteps.empty()) {
    play(waterFootsteps, volumeWater);
    nextWaitTime = waterNextWait;
  }
  // Reset even when there are no clips, so the wait starts over instead of staying due;
  // nextWaitTime then keeps its old value.
  waitTime = 0;
}

// Needs a non-empty defaultFootsteps, which both callers check first. `setsWait` is false for
// steps raised by animation clips, whose rhythm comes from the clip, so that they leave the
// contact steps' gap alone.
void FootstepsController::stanceStep(bool setsWait) {
  if (playerState == kCrouch) {
    play(defaultFootsteps, volumeCrouch);
    if (setsWait) nextWaitTime = crouchNextWait;
  } else if (playerState == kStand) {
    play(defaultFootsteps, isRunning ? volumeRun : volumeWalk);
    if (setsWait) nextWaitTime = isRunning ? runNextWait : walkNextWait;
  }
}

void FootstepsController::PlayFootstep() {
  // Speed, ground contact and sliding are not tested here: the clip's event alone decides when the
  // step falls.
  if (!eventBasedFootsteps || isInWater || isOnLadder || !footstepsAudio) return;
  if (defaultFootsteps.empty() || !allowDefaultFootsteps) return;
  stanceStep(false);  // prone plays nothing
}

void FootstepsController::OnJump() {
  if (isOnLadder || isInWater) return;
  // Run as a routine because the second sound comes kLandingStepGap after the first.
  startRoutine(JumpFootsteps());
}

engine::Routine FootstepsController::JumpFootsteps() {
  if (defaultFootsteps.empty() || !allowDefaultFootsteps || !footstepsAudio) co_return;
  play(defaultFootsteps, volumeJump);
  co_await engine::WaitSeconds{kLandingStepGap};
  // Asked again because the source may have gone during the wait.
  if (!footstepsAudio) co_return;
  play(defaultFootsteps, volumeJump);
}

}  // namespace Umbral::Player
