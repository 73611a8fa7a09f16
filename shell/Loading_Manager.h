#pragma once
// The loading screen: stays `delay` seconds of game time from its first frame, then has the
// game manager switch advertising on and hides itself.

#include "engine/core/Component.h"

class Loading_Manager : public engine::Component {
 public:
  // --- Designer fields ---
  float delay = 10.0f;  // s of scaled game time

  void onStart() override;

 private:
  engine::Routine afterDelay();
  // The delayed step: advertising on (through the scene's GameManager, which must exist), then
  // the loading screen's own object off. It writes no log.
  void DeactivateAndLog();
};
