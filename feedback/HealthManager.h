#pragma once
// The player's health, on the player object beside the controller: damage with a sound, heals,
// instant death, a low-health mode that slows the player, regeneration after damage, and the
// clamp to the maximum. Dead is final. Nothing in the game calls the operations itself: damage
// volumes, pickups and scene scripts do.
//
// Contents: designer fields by heading; public state; public operations; hooks; the per-frame
// steps (in update order); routines; private state.

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "util/RandomHelper.h"

class PlayerController;
struct HealthTestAccess;

namespace engine {
struct ComponentType;
class Label;
}  // namespace engine

namespace Umbral::Player {

class HealthManager : public engine::Component {
 public:
  // --- Designer fields: "Health Settings" ---
  float Health = 100;               // the scene value is the starting health
  float maximumHealth = 200;        // health is held to this every frame
  float lowHealth = 15;             // at or below: low-health mode
  float maxRegenerateHealth = 100;  // regeneration stops at, and sets health to, this
  // --- "Player Low Health" ---
  bool lowHealthSettings = false;  // low-health mode changes the player's speeds
  float lowWalkSpeed = 0;          // m/s
  float lowRunSpeed = 0;           // m/s
  // --- "Regeneration" ---
  bool regeneration = false;  // damage starts regeneration
  float minHelathForRegen = 10;
  float regenerationSpeed = 0;    // health per second
  float timeWaitAfterDamage = 0;  // s
  // --- "Audio Settings" ---
  std::vector<std::shared_ptr<const engine::AudioClip>> DamageSounds;  // one per damage
  float Volume = 1;                                                    // 0..1
  // --- "Pain": the pain routine's timing; nothing shown depends on it ---
  float painWait = 2;  // s
  float painStopTime = 0;
  float maxPainAmount = 0;
  // --- "Colors": the health readout's ---
  engine::Rgba HealthColor{255, 255, 255, 1};
  engine::Rgba AddHealthColor{0, 0.8f, 0, 1};
  engine::Rgba LowHealthColor{0.9f, 0, 0, 1};
  // The readout, when a text is connected: health rounded, in the readout colour.
  engine::Ref<engine::Label> healthText;
  // The game's own: the player loses control once dead (until the body shows the death).
  bool stopPlayerOnDeath = false;

  // --- Public state ---
  bool isDead = false;     // set once health has run out; never cleared
  bool isMaximum = false;  // health was at the maximum at the latest update

  // --- Public operations ---
  void ApplyDamage(int damageAmount);  // a negative amount raises health
  void ApplyHeal(float heal);          // not when dead or at the maximum; clamped next frame
  void InstantDeath();                 // health 0 at once; dead at the next update
  bool IsAlive() const { return Health > 0; }

  // --- Hooks ---
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

 private:
  // --- Per-frame steps, after the check for death ---
  void updateReadout();
  void updateLowHealthMode();
  void checkDeath();
  void clampToMaximum();

  void enterLowHealthMode();
  void playDamageSound();
  engine::Routine Regenerate();
  engine::Routine PainFade(float wait);
  void restartPain(float wait);

  // --- Private state ---
  engine::Ref<PlayerController> player;
  Quillmark::Helpers::RandomHelper rand;  // picks damage sounds without an immediate repeat
  float normalWalk = 0;                   // the controller's speeds on the first frame
  float normalRun = 0;
  bool lowHealthMode = false;
  engine::RoutineId regenerate;
  engine::RoutineId pain;
  float painProgress = 0;                 // 0..1; nothing reads it
  engine::Rgba readoutColor{0, 0, 0, 1};  // the readout's colour, easing between states
  bool noSourceReported = false;

  friend struct ::HealthTestAccess;
  static const engine::ComponentType* const kRegistration;
};

}  // namespace Umbral::Player
