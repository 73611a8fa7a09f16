/*
 * Loads the scene into the engine and keeps the pause menu in step with it, for the first load,
 * for restarts and for reloads made elsewhere. load() builds the scene and reports to `loaded`;
 * attachScene() then passes on the published configuration and attaches the menu. beforeFrame() is
 * where the menu's quit and restart requests are acted on.
 */
#include "app/PlayGame.h"

#include <memory>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/runtime/Subsystems.h"
#include "engine/scene/SceneLoader.h"

namespace app {

void applyDevice(engine::Scene& scene, First_Person_Controller_Manager::DeviceType device) {
  std::vector<First_Person_Controller_Manager*> selectors;
  bool found = false;
  for (engine::GameObject* root : scene.roots()) {
    root->getComponentsInChildren(selectors, true);  // this root's alone
    for (First_Person_Controller_Manager* selector : selectors)
      selector->currentDeviceType = device;
    found = found || !selectors.empty();
  }
  if (!found)
    engine::log().info(
        "The scene has no First_Person_Controller_Manager; --device changes nothing");
}

PlayGame::PlayGame(engine::Engine& engine, engine::Subsystems& systems, Settings settings)
    : engine_(engine), systems_(systems), settings_(std::move(settings)) {
  // The menu comes second because it needs the configuration this load published; the
  // attachScene() inside the load therefore finds no menu yet and skips it.
  load(settings_.device);
  menu_.emplace(engine_, systems_, settings_.player, settings_.settingsFile,
                First_Person_Controller_Manager::Get_CurrentDeviceType());
}

void PlayGame::load(std::optional<DeviceType> device) {
  try {
    std::function<void(engine::Scene&)> override;
    // The device is copied into the function, which a reloader may keep after load() has returned.
    if (device) override = [d = *device](engine::Scene& scene) { applyDevice(scene, d); };
    auto assets = std::make_shared<engine::AssetDatabase>(settings_.assetRoot);
    engine::loadSceneFile(engine_, settings_.scene, assets, override);
    if (settings_.loaded) settings_.loaded(override, *assets);
  } catch (const std::exception& e) {
    // Whatever standard exception was thrown, also by the `loaded` callback, becomes one error
    // type; attachScene() lies outside the try.
    throw SceneRefusedError(e.what());
  }
  attachScene();
}

void PlayGame::attachScene() {
  // The configuration the scene published (its data, the settings', or --device).
  const DeviceType playing = First_Person_Controller_Manager::Get_CurrentDeviceType();
  if (settings_.attached) settings_.attached(playing);
  if (menu_) menu_->attach(playing);
}

bool PlayGame::beforeFrame() {
  if (menu_->quitRequested()) return false;
  if (const std::optional<DeviceType> device = menu_->takeRestart()) load(device);
  return true;
}

}  // namespace app
