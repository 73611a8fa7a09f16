#pragma once
// An on-screen diagnostic: the current frame rate once a second and the average of the last
// five seconds, in two labels of the canvas.

#include "engine/core/Ref.h"
#include "engine/ui/Label.h"

class FPSCounter : public engine::Component {
 public:
  // --- Designer fields ---
  engine::Ref<engine::Label> fpsText;     // shows "FPS: {0}"
  engine::Ref<engine::Label> avgFpsText;  // shows "Avg FPS (5s): {0}"
  float updateInterval = 1.0f;            // s between refreshes of the current rate
  float avgUpdateInterval = 5.0f;         // s between refreshes of the average

  void onUpdate() override;

 private:
  void refreshRate();
  void refreshAverage();

  int frameCount = 0;          // frames since the last refresh
  float timePassed = 0.0f;     // unscaled s since the last refresh
  int totalFPS = 0;            // sum of the rates shown since the last average
  int updateCount = 0;         // rates summed
  float avgTimePassed = 0.0f;  // unscaled s since the last average
};
