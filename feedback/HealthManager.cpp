/*
 * Holds the player's health as one float that operations change at once and the frame update then
 * judges. Damage, heals and instant death only move the number and start or stop routines; the
 * next update turns it into the readout, low-health mode, death and the clamp to the maximum. Two
 * coroutines run between updates: one adds health after a wait, the other advances the pain
 * progress. Their stored ids let fresh damage replace a running one. The controller's walk and run
 * speeds are saved at start, so low-health mode can overwrite them and put them back.
 */
#include "feedback/HealthManager.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/Registration.h"
#include "engine/ui/Label.h"
#include "player/PlayerController.h"

namespace Umbral::Player {

namespace {
constexpr float kDeathHealth = 0.9f;     // at or below, the player dies
constexpr float kLeaveLowPainWait = 2;   // s before the pain fades after low health ends
// At 60 frames per second this moves the colour 0.0075 / 60 = 0.000125 of the remaining distance
// each frame, so a heal's tint lingers.
constexpr float kReadoutEase = 0.0075f;  // share per second the readout eases at

// Blends all four channels, alpha included: t = 0 gives from, t = 1 gives to. Callers clamp t,
// since glm::mix would run past the end colours outside 0..1.
engine::Rgba mix(engine::Rgba from, engine::Rgba to, float t) {
  return engine::Rgba::fromVec4(glm::mix(from.toVec4(), to.toVec4(), t));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Scene data
// ---------------------------------------------------------------------------------------------

const engine::ComponentType* const HealthManager::kRegistration =
    engine::registerComponent<HealthManager>("HealthManager", [](auto& t) {
      t.doc(
          "The player's health, beside the PlayerController: damage with a sound, heals, death, "
          "the low-health slowdown and regeneration.");

      using H = HealthManager;
      t.field("Health", &H::Health).label("Health Settings");
      t.field("maximumHealth", &H::maximumHealth).label("Health Settings");
      t.field("lowHealth", &H::lowHealth).label("Health Settings");
      t.field("maxRegenerateHealth", &H::maxRegenerateHealth).label("Health Settings");
      t.field("lowHealthSettings", &H::lowHealthSettings).label("Player Low Health");
      t.field("lowWalkSpeed", &H::lowWalkSpeed)
          .range(0, 100)
          .unit("m/s")
          .label("Player Low Health");
      t.field("lowRunSpeed", &H::lowRunSpeed).range(0, 100).unit("m/s").label("Player Low Health");
      t.field("regeneration", &H::regeneration).label("Regeneration");
      t.field("minHelathForRegen", &H::minHelathForRegen).label("Regeneration");
      t.field("regenerationSpeed", &H::regenerationSpeed).unit("1/s").label("Regeneration");
      t.field("timeWaitAfterDamage", &H::timeWaitAfterDamage)
          .range(0, 1.0e6)
          .unit("s")
          .label("Regeneration");
      t.field("DamageSounds", &H::DamageSounds).label("Audio Settings");
      t.field("Volume", &H::Volume).range(0, 1).label("Audio Settings");
      t.field("painWait", &H::painWait).range(0, 1.0e6).unit("s").label("Pain");
      t.field("painStopTime", &H::painStopTime).range(0, 1.0e6).unit("s").label("Pain");
      t.field("maxPainAmount", &H::maxPainAmount).label("Pain");
      t.field("HealthColor", &H::HealthColor).label("Colors");
      t.field("AddHealthColor", &H::AddHealthColor).label("Colors");
      t.field("LowHealthColor", &H::LowHealthColor).label("Colors");
      t.field("healthText", &H::healthText);
      t.field("stopPlayerOnDeath", &H::stopPlayerOnDeath);
      t.field("isDead", &H::isDead).runtimeOnly();
      t.field("isMaximum", &H::isMaximum).runtimeOnly();
      t.field("lowHealthMode", &H::lowHealthMode).runtimeOnly();
      t.operation("ApplyDamage", &H::ApplyDamage);
      t.operation("ApplyHeal", &H::ApplyHeal);
      t.operation("InstantDeath", &H::InstantDeath);
    });

// ---------------------------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------------------------

void HealthManager::onCreate() {
  player = getComponent<PlayerController>();
}

// A player object without the controller fails here, as a scene set-up error.
void HealthManager::onStart() {
  if (!player) player = getComponent<PlayerController>();
  // Taken before the first update can enter low-health mode; read later, these could be the
  // lowered speeds, and leaving the mode would restore the wrong ones.
  normalWalk = player->basicSettings.walkSpeed;
  normalRun = player->basicSettings.runSpeed;
  readoutColor = HealthColor;
}

// The order matters: the readout runs before the mode update because it needs lowHealthMode still
// set in the frame that leaves low health.
void HealthManager::onUpdate() {
  if (isDead) return;     // 1: dead is final
  updateReadout();        // the readout, when connected
  updateLowHealthMode();  // 2
  checkDeath();           // 3
  clampToMaximum();       // 4
}

// ---------------------------------------------------------------------------------------------
// Per-frame steps
// ---------------------------------------------------------------------------------------------

// While health is low the colour pulses towards the low colour (a period of about 1.05 s), in
// the frame that leaves low health it pulses back, otherwise it eases home slowly.
void HealthManager::updateReadout() {
  engine::Label* text = healthText.get();
  if (!text) return;
  // The pulse is the share of the remaining distance moved in this frame, not a position between
  // two colours: cosine 1 gives 1 and lands on the target, cosine -1 gives 0 and leaves the colour
  // as it is.
  const float pulse =
      engine::clamp01(0.5f + 5 * (0.1f * std::cos(static_cast<float>(engine::time().time()) * 6)));
  if (Health <= lowHealth)
    readoutColor = mix(readoutColor, LowHealthColor, pulse);
  else if (lowHealthMode)
    readoutColor = mix(readoutColor, HealthColor, pulse);
  else
    readoutColor =
        mix(readoutColor, HealthColor, engine::clamp01(engine::time().deltaTime() * kReadoutEase));
  char digits[16];
  // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so 16 bytes are
  // enough.
  std::snprintf(digits, sizeof digits, "%d", engine::roundToEvenInt(Health));
  if (text->text != digits) text->text = digits;  // short: never reaches the heap
  text->color = readoutColor;
}

void HealthManager::updateLowHealthMode() {
  // Damage enters the mode by itself; this also catches health that is low for another reason,
  // such as a low starting value. With lowHealth at 15, exactly 15 enters and 15.5 leaves.
  if (Health <= lowHealth && !lowHealthMode) {
    enterLowHealthMode();
  } else if (Health > lowHealth && lowHealthMode) {
    if (lowHealthSettings) {
      player->basicSettings.walkSpeed = normalWalk;
      player->basicSettings.runSpeed = normalRun;
    }
    lowHealthMode = false;
    restartPain(kLeaveLowPainWait);
  }
}

void HealthManager::checkDeath() {
  if (Health > kDeathHealth) return;
  // A remainder such as 0.5, or an overshoot such as -2, becomes exactly 0, so IsAlive turns false
  // and later damage and heals return early.
  Health = 0;
  isDead = true;
  if (stopPlayerOnDeath) player->isControllable = false;
}

void HealthManager::clampToMaximum() {
  isMaximum = Health >= maximumHealth;
  if (isMaximum) Health = maximumHealth;
}

// ---------------------------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------------------------

void HealthManager::enterLowHealthMode() {
  // Safe to repeat while the mode is on: it writes the same configured speeds, never the saved
  // normal ones.
  if (lowHealthSettings) {
    player->basicSettings.walkSpeed = lowWalkSpeed;
    player->basicSettings.runSpeed = lowRunSpeed;
  }
  lowHealthMode = true;
  // The pain fade is held off while health is low; leaving the mode starts it again from 0.
  stopRoutine(pain);
}

void HealthManager::ApplyDamage(int damageAmount) {
  if (Health <= 0) return;
  Health -= static_cast<float>(damageAmount);
  playDamageSound();
  if (Health <= lowHealth)
    enterLowHealthMode();  // also when it is on already
  else
    restartPain(painWait);
  if (regeneration) {
    // Each hit starts the regeneration wait afresh. The id is cleared because no new routine may
    // follow: with minHelathForRegen at 10, a hit from 30 to 5 leaves regeneration off, while one
    // from 100 to 60 starts it.
    stopRoutine(regenerate);
    regenerate = {};
    if (Health > minHelathForRegen) regenerate = startRoutine(Regenerate());
  }
}

// A player object without a source gets the rest of the damage all the same, and one line.
void HealthManager::playDamageSound() {
  // Besides keeping silent, this stops an index being drawn from an empty list.
  if (DamageSounds.empty()) return;
  const int i = rand.Range(0, static_cast<int>(DamageSounds.size()));
  if (engine::AudioSource* source = getComponent<engine::AudioSource>()) {
    source->playOneShot(DamageSounds[static_cast<size_t>(i)], Volume);
  } else if (!noSourceReported) {
    noSourceReported = true;
    engine::log().error(
        "NullReferenceError: HealthManager on '{0}' has no AudioSource for its damage sounds",
        gameObject().path());
  }
}

void HealthManager::ApplyHeal(float heal) {
  if (Health <= 0 || isMaximum) return;
  Health += heal;
  // Set outright rather than blended; later updates carry the colour on from here. A refused heal
  // leaves it unchanged.
  readoutColor = AddHealthColor;
}

void HealthManager::InstantDeath() {
  // Without this, a running regeneration could lift health off 0 before the next update notices
  // the death.
  stopAllRoutines();
  regenerate = {};
  pain = {};
  Health = 0;
}

// ---------------------------------------------------------------------------------------------
// Routines
// ---------------------------------------------------------------------------------------------

engine::Routine HealthManager::Regenerate() {
  co_await engine::WaitSeconds{timeWaitAfterDamage};
  // At 5 health per second, a 0.02 s frame adds 0.1. The comparison lets health at exactly the
  // limit take one more step, and the assignment after the loop trims that overshoot.
  while (Health <= maxRegenerateHealth) {
    Health += regenerationSpeed * engine::time().deltaTime();
    co_await engine::NextFrame{};
  }
  Health = maxRegenerateHealth;
}

void HealthManager::restartPain(float wait) {
  // Stopping the earlier fade first keeps two routines from advancing painProgress together.
  stopRoutine(pain);
  pain = startRoutine(PainFade(wait));
}

// The pain's progress rises to 1 over ten times painStopTime; no time at all ends it at once
// rather than dividing by zero.
engine::Routine HealthManager::PainFade(float wait) {
  painProgress = 0;
  co_await engine::WaitSeconds{wait};
  while (painProgress < 1) {
    // With painStopTime at 0.5, a 0.02 s frame adds 0.02 / 5 = 0.004, so the fade takes about 250
    // frames.
    painProgress =
        painStopTime > 0 ? painProgress + engine::time().deltaTime() / (painStopTime * 10) : 1.0f;
    co_await engine::NextFrame{};
  }
}

}  // namespace Umbral::Player
