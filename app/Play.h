#pragma once
// `umbral play [SCENE] [--device Mobile|PC] [--assets DIR] [--watch-files]`: the game in a window,
// on the real clock, with the keyboard, mouse, touches and gamepads, and the pause menu with the
// player's settings (app/PauseMenu.h); without a display, the scene (or the demo tour) headless
// instead.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/PauseMenu.h"
#include "app/PlayGame.h"
#include "controls/First_Person_Controller_Manager.h"
#include "engine/sdk/AdsSystem.h"

namespace engine {
class Engine;
class Subsystems;
}  // namespace engine

namespace app {

struct PlayOptions {
  // Empty: scenes/demo.json under the asset root.
  std::filesystem::path scene;
  // By default the nearest folder named "assets" holding the scene, else ./assets.
  std::optional<std::filesystem::path> assetRoot;
  // Overrides the configuration of the scene's device-type selectors before they publish it.
  std::optional<First_Person_Controller_Manager::DeviceType> device;
  // The ads SDK's local network (--ad-latency, --ad-fail-rate).
  engine::ads::AdsSettings ads;
  // The player's settings (app/PlaySettings.h): by default umbral/settings.json in the user's
  // configuration folder; an empty path keeps none. Their configuration applies unless
  // `device` is given.
  std::optional<std::filesystem::path> settingsFile;
  // Reloads the scene when its file or an asset it uses changes (app/HotReload.h).
  bool watchFiles = false;
  // Records the play into this file (app/Recording.h), written when the play ends.
  std::optional<std::filesystem::path> record;
  // Called after every frame has been presented; tests watch or end a game through it.
  std::function<void(engine::Engine&, engine::Subsystems&)> afterFrame;
};

// One game in a window, a frame at a time: everything the play loop keeps between frames. A
// desktop runs its frames in a loop; a browser calls frame() each time it draws the page.
class PlaySession {
 public:
  // Opens the window and loads the scene. Raises engine::NoDisplayError when no window can be
  // made (before anything is loaded) and SceneRefusedError when the scene is refused.
  explicit PlaySession(const PlayOptions& options);
  ~PlaySession();
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  // Runs one frame and shows it; false once the window was closed or the menu's Quit chosen
  // (the frame is not run).
  bool frame();

  engine::Engine& engine();
  engine::Subsystems& systems();
  PauseMenu& menu();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The command line after "play"; returns the exit status.
int play(int argc, char** argv);

// Plays until the window is closed. Raises engine::NoDisplayError when no window can be made
// (before anything is loaded); returns 1 with the reason on standard error when the scene is
// refused, else 0. In a browser it returns as soon as the game runs, and the page's frames
// carry it on (app/Browser.h).
int playWindowed(const PlayOptions& options);

// An ad network setting from the command line: a number from 0 to `most` (seconds of latency,
// or a share of failing loads), else false.
bool parseAdSetting(const char* text, double most, double& out);

// The asset root and scene file that `options` name.
std::filesystem::path playAssetRoot(const PlayOptions& options);
std::filesystem::path playScene(const PlayOptions& options);

}  // namespace app
