#pragma once
// The pause menu of `umbral play`. Esc (a gamepad's Start, or the pause button the Mobile
// configuration shows at the top left) pauses the game and opens it: resume, look sensitivity
// (horizontal, vertical), inverted vertical look, master volume, configuration (Mobile or PC),
// the frame-rate counter, quit. Up and down (the pad's d-pad) choose a line, left and right
// change its value, Return or Space (the pad's A) acts on it; a press on a line chooses it, and
// on its left or right end changes the value. Esc again resumes.
//
// It runs in the overlay part of frame step 5, so it works while the game is paused, and it
// pauses through Engine::pause, which counts: a full-screen ad closing does not resume a game
// the player paused, and resuming the menu under an ad leaves the game paused until the ad
// closes. While another party has paused the game (an ad covers it) the menu does not open.
// Its widgets are objects of the running scene, made after each load, last among the roots so
// that they are drawn over the game's.
//
// The settings (app/PlaySettings.h) apply to the scene as it loads and as they change: the
// sensitivities multiply each MouseLook's own, the inversion flips its vertical one, the master
// volume is the audio system's; a changed configuration restarts the level when the menu
// closes. They are written to their file when the menu closes after a change.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/PlaySettings.h"
#include "camera/MouseLook.h"
#include "engine/core/Ref.h"
#include "engine/loop/Engine.h"
#include "engine/runtime/Subsystems.h"
#include "engine/ui/Label.h"

namespace app {

class PauseMenu final : public engine::FrameSystem {
 public:
  using DeviceType = First_Person_Controller_Manager::DeviceType;

  enum class Row : int {
    Resume,
    LookHorizontal,
    LookVertical,
    InvertVertical,
    MasterVolume,
    Configuration,
    FrameRate,
    Quit,
    Count
  };

  // `settingsFile` empty: the settings are not kept. `playing` is the configuration the scene
  // plays in.
  PauseMenu(engine::Engine& engine, engine::Subsystems& systems, PlaySettings settings,
            std::filesystem::path settingsFile, DeviceType playing);
  ~PauseMenu() override;
  PauseMenu(const PauseMenu&) = delete;
  PauseMenu& operator=(const PauseMenu&) = delete;

  // Makes the menu's widgets in the engine's scene and applies the settings to it; call after
  // every load. `playing` is the configuration the new scene plays in.
  void attach(DeviceType playing);

  void runFrameStep() override;

  bool isOpen() const { return open_; }
  Row selected() const { return selected_; }
  const PlaySettings& settings() const { return settings_; }
  bool quitRequested() const { return quit_; }
  // The configuration to restart the level in, once, after the menu closed with a new one.
  std::optional<DeviceType> takeRestart();

  // --- The menu's rules, for tests ---
  // `settings` after a step of `direction` (-1, 0 to act, +1) on `row`; `playing` is what a
  // configuration of none stands for.
  static PlaySettings adjusted(PlaySettings settings, Row row, int direction, DeviceType playing);
  static std::string rowText(const PlaySettings& settings, Row row, DeviceType playing);

 private:
  struct LookBase {
    engine::Ref<Umbral::Player::MouseLook> look;
    float sensitivityX;
    float sensitivityY;
  };

  // --- The steps of a frame ---
  void openOrClose();
  void navigate();
  void takePresses();
  void countFrameRate();
  // --- Helpers ---
  void setOpen(bool open);
  void act(Row row, int direction);
  void applySettings();
  void refreshWidgets();
  void save();

  engine::Engine& engine_;
  engine::Subsystems& systems_;
  std::filesystem::path settingsFile_;
  PlaySettings settings_;
  PlaySettings saved_;  // as the file holds them (or the defaults)
  DeviceType playing_;

  // --- Widgets, objects of the scene ---
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::GameObject> panel_;
  engine::Ref<engine::GameObject> pauseButton_;
  engine::Ref<engine::GameObject> frameRate_;
  std::vector<engine::Ref<engine::GameObject>> rows_;
  std::vector<LookBase> looks_;

  // --- State ---
  bool open_ = false;
  bool quit_ = false;
  std::optional<DeviceType> restart_;
  Row selected_ = Row::Resume;
  engine::CursorLock lockBefore_ = engine::CursorLock::None;
  double frameRateSeconds_ = 0.0;  // real time counted towards the next reading
  int frameRateFrames_ = 0;
};

}  // namespace app
