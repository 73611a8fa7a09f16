#pragma once
// The game manager: switches advertising on when the loading screen ends.

#include "shell/Singleton.h"

class GameManager : public Singleton<GameManager> {
 public:
  // Opens the ad managers' gates, in order: the app-open ad (which shows if it is ready), the
  // banner (created and loaded), the interstitial, the rewarded ad. Absent managers are
  // skipped, so the start-up flow works without any.
  void Can_Show_Ads();
  // Does nothing; for a user-interface control to call.
  void Gamestart() {}
};
