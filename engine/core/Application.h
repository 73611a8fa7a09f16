#pragma once
// Settings of the running application that the game chooses at start-up: how fast frames come
// and whether the screen may dim while it plays. The platform layer reads them every frame and
// applies changes; headless runs and tests ignore them.

#include <cstdint>

namespace engine {

enum class SleepTimeout : int32_t {
  NeverSleep = -1,     // the screen stays on while the application runs
  SystemSetting = -2,  // the system's own screen-saver rules
};

struct Application {
  // Frames per second the platform paces to; -1 (or any value below 1) is the platform's
  // default, which in a window is the display's refresh through vertical sync.
  int targetFrameRate = -1;
  SleepTimeout sleepTimeout = SleepTimeout::SystemSetting;
};

}  // namespace engine
