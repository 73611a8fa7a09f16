#pragma once
// Settings of the running application: how fast frames come and whether the screen may dim
// while it plays, which the game chooses at start-up (the platform layer reads them every frame
// and applies changes; headless runs and tests ignore them); and what the application is called
// and where its data lies, which the game reads.

#include <cstdint>
#include <string>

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
  // The name the user knows the application by; it names the application's own folders.
  std::string productName = "Umbral";
  // The folder the game's data is read from: the asset root of the last scene loaded with an
  // asset database, absolute, without a trailing '/'. Empty until then.
  std::string dataPath;
};

}  // namespace engine
