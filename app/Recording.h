#pragma once
// `umbral play --record FILE`: the play's input as an input script that `umbral run SCENE
// --input FILE` replays headless to the same trace, bit for bit on the same build. The file
// holds every raw input event the platform gave, each frame's real step, what the platform
// changed of the input's devices, screen and cursor, the seed of engine::random(), the ad
// network's settings, and the configuration and player's settings the play had, so that the
// run loads the scene and its pause menu as the play did (docs/SCENES.md has the format).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PlayGame.h"
#include "app/PlaySettings.h"
#include "engine/input/Input.h"
#include "engine/input/InputSource.h"
#include "engine/input/ScriptedInput.h"
#include "engine/runtime/HeadlessRun.h"
#include "engine/scene/InputScript.h"
#include "engine/sdk/AdsSystem.h"

namespace app {

// Records a play. Make it once the subsystems exist and before the scene loads; it is then an
// input source after the platform's, and the input's observer, for its lifetime. Recording
// allocates as events come.
class PlayRecorder final : public engine::InputSource, public engine::InputObserver {
 public:
  struct Play {
    std::optional<First_Person_Controller_Manager::DeviceType> device;  // as the scene loads
    PlaySettings settings;
    engine::ads::AdsSettings ads;
  };

  // Seeds engine::random() with a seed of its own, which the recording keeps, and takes the
  // input's state as the play begins.
  PlayRecorder(engine::Engine& engine, Play play);
  ~PlayRecorder() override;
  PlayRecorder(const PlayRecorder&) = delete;
  PlayRecorder& operator=(const PlayRecorder&) = delete;

  // Between frames, after the scene loads and after each frame: what the game itself set of the
  // input's devices, screen and cursor by then, which a replay sets the same way.
  void betweenFrames();
  // After the platform's: the frame's step, and what changed of the input's state since
  // betweenFrames (the platform's doing, or the window's).
  void pump(engine::Input& input, const engine::Time& time) override;
  void observe(const engine::InputEvent& event) override;

  int64_t frames() const { return static_cast<int64_t>(steps_.size()); }
  // The recording as an input script.
  std::string text() const;
  // Writes it whole through a temporary file; engine::Error when it cannot be written.
  void save(const std::filesystem::path& file) const;

 private:
  using State = engine::ScriptHeader::InputState;
  static State stateOf(const engine::Input& input);

  engine::Engine& engine_;
  Play play_;
  uint64_t seed_;
  State initial_;
  State between_;  // as betweenFrames last saw it
  std::vector<double> steps_;
  std::vector<std::string> events_;  // as the script's lines, in order
};

// The play's part of a run of its recording: the scene loaded and the pause menu made as the
// play had them (RunOptions::recordedGame).
std::unique_ptr<engine::RecordedGame> recordedGame(engine::Engine& engine,
                                                   engine::Subsystems& systems,
                                                   const std::filesystem::path& scene,
                                                   std::shared_ptr<engine::AssetDatabase> assets,
                                                   const engine::Json& play,
                                                   const std::string& file);

}  // namespace app
