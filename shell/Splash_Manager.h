#pragma once
// The splash: plays once per launch. Its animation drives it through the hooks below, which
// the clips call by name from their timed events.

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

class Splash_Manager : public engine::Component {
 public:
  // --- Designer fields ---
  engine::Ref<engine::GameObject> splash_object;  // hidden when the splash has already played

  void onCreate() override;
  void onStart() override;

  // --- Called by the splash animation ---
  void flash_sound();  // plays the splash sound
  void disappear();    // plays the state "disappear"
  void on_splash_end() {}

  // What a new launch starts with (the splash not yet played). Tests run many launches in one
  // process.
  static void ForgetSplashPlayed() { splashPlayed = false; }

 private:
  engine::Ref<engine::Animator> animator;        // on this object, taken on creation
  engine::Ref<engine::AudioSource> audioSource;  // on this object, taken on creation
  static inline bool splashPlayed = false;       // one per process
};
