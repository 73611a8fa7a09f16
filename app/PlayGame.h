#pragma once
// The game of `umbral play` apart from its window: the scene loaded in the configuration asked
// for, the pause menu with the player's settings, and the level restarted when the menu asks.
// A play in a window and a run of its recording (app/Recording.h) both use it, so that the two
// run the same game.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "app/PauseMenu.h"
#include "app/PlaySettings.h"
#include "controls/First_Person_Controller_Manager.h"

namespace engine {
class AssetDatabase;
class Engine;
class Scene;
class Subsystems;
}  // namespace engine

namespace app {

// The scene of a game was refused; what() says why.
class SceneRefusedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every selector of the scene, inactive ones too, is set to `device`, so that whichever
// publishes uses the choice.
void applyDevice(engine::Scene& scene, First_Person_Controller_Manager::DeviceType device);

class PlayGame {
 public:
  using DeviceType = First_Person_Controller_Manager::DeviceType;

  struct Settings {
    std::filesystem::path scene;
    std::filesystem::path assetRoot;
    // The configuration to load the scene in; none: the scene's own choice.
    std::optional<DeviceType> device;
    PlaySettings player;
    std::filesystem::path settingsFile;  // empty: the settings are not kept
    // After every load of the scene here: what the load changed of the scene's data and the
    // assets it loaded (a reloader watching the files wants both).
    std::function<void(const std::function<void(engine::Scene&)>& override,
                       engine::AssetDatabase& assets)>
        loaded;
    // After every load, here or elsewhere, with the configuration the scene published.
    std::function<void(DeviceType)> attached;
  };

  // Loads the scene and makes the menu. SceneRefusedError when the scene is refused.
  PlayGame(engine::Engine& engine, engine::Subsystems& systems, Settings settings);
  PlayGame(const PlayGame&) = delete;
  PlayGame& operator=(const PlayGame&) = delete;

  // Between frames: loads the level again when the menu asks for it (SceneRefusedError when
  // the file is refused now); false once the menu's Quit was chosen.
  bool beforeFrame();
  // After every load of the scene (also one made elsewhere, by a reloader): the configuration
  // played to `attached`, and the menu's widgets made in the new scene.
  void attachScene();

  PauseMenu& menu() { return *menu_; }

 private:
  void load(std::optional<DeviceType> device);

  engine::Engine& engine_;
  engine::Subsystems& systems_;
  Settings settings_;
  std::optional<PauseMenu> menu_;  // after the first load
};

}  // namespace app
