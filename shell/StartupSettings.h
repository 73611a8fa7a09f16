#pragma once
// Three one-line start-up components: the screen never sleeps, the frame-rate target, and the
// usage-analytics start.

#include <cstdint>

#include "engine/core/Component.h"

class KeepScreenAwake : public engine::Component {
 public:
  // Sets the screen's sleep timeout to "never" for as long as the application runs.
  void onStart() override;
};

class UnlockFrameRate : public engine::Component {
 public:
  // --- Designer fields ---
  int32_t Mobile_targetFrameRate = 60;  // frames per second

  void onStart() override;
};

class GA : public engine::Component {
 public:
  // Initialises the usage-analytics SDK (one call; it reads its own settings).
  void onCreate() override;
};
