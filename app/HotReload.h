#pragma once
// Hot reload for `umbral play --watch-files`: once a second it looks at the files the running
// scene was made from (the scene file and every asset its database loaded) and, when one has
// changed (its modification time or size, or it came or went), loads the scene again and puts
// the player back where it stood, looking where it looked. A file that is refused (malformed
// JSON, or data the loader refuses) leaves the running scene as it is and shows why on the
// canvas, until a file that loads comes; the new file is tried in a scene of its own before the
// running one goes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/loop/Engine.h"
#include "engine/math/Math.h"

namespace engine {
class AssetDatabase;
}

namespace app {

// Files and what they looked like when last looked at.
class WatchedFiles {
 public:
  // Watches `files` from now on, as they are now.
  void watch(std::vector<std::filesystem::path> files);
  // Watches those of `files` not watched yet too.
  void add(const std::vector<std::filesystem::path>& files);
  // Whether any file's time or size differs from the last look, or it came or went; the look
  // is taken again either way.
  bool changed();
  std::vector<std::filesystem::path> files() const;

 private:
  struct Seen {
    std::filesystem::path file;
    bool exists = false;
    std::filesystem::file_time_type time{};
    uintmax_t size = 0;
  };
  static Seen look(const std::filesystem::path& file);
  std::vector<Seen> seen_;
};

// Where the player stands and looks: the object of the PlayerController (else of the first
// MouseLook's root), and the look's angles with the rotation they turn from.
struct PlayerPose {
  engine::Vec3 position{0, 0, 0};
  struct Look {
    engine::Quat rotation = engine::kIdentity;  // the player's, before the look turns it
    engine::Vec2 angles{0, 0};                  // yaw, pitch (degrees)
  };
  std::optional<Look> look;  // a scene without a started MouseLook has none
};
std::optional<PlayerPose> playerPose(engine::Scene& scene);
// Puts the pose on the player of a scene just loaded, before its first frame.
void applyPlayerPose(engine::Scene& scene, const PlayerPose& pose);

// `text` cut at spaces into lines of at most `width` characters (longer words are cut too), and
// at most `lines` of them, the last ending in "..." when more was left.
std::vector<std::string> wrapText(const std::string& text, size_t width, size_t lines);

class HotReload {
 public:
  struct Settings {
    std::filesystem::path scene;
    std::filesystem::path assetRoot;
    // Runs on every reload after the build, before any creation hook (the configuration played).
    std::function<void(engine::Scene&)> afterBuild;
    double interval = 1.0;  // s between looks
  };

  // Watches the files of the scene loaded now; it was loaded from `settings.scene` through
  // `assets`, whose loaded assets are watched too.
  HotReload(engine::Engine& engine, Settings settings, const engine::AssetDatabase& assets);

  // Looks at the files when `interval` has passed since the last look (`now` in s of wall
  // time), and reloads when one changed. True when the scene was loaded again (call between
  // frames).
  bool poll(double now);
  // Tries the scene file now: true when it was loaded, false when it was refused and the
  // running scene kept.
  bool reload();

  // Why the last try was refused; empty after a good one.
  const std::string& error() const { return error_; }
  std::vector<std::filesystem::path> watchedFiles() const { return watched_.files(); }

 private:
  // The scene file and the files of the assets `assets` loaded.
  std::vector<std::filesystem::path> sceneFiles(const engine::AssetDatabase& assets) const;
  void showError();

  engine::Engine& engine_;
  Settings settings_;
  WatchedFiles watched_;
  std::optional<double> lastLook_;
  std::string error_;
  engine::Ref<engine::GameObject> errorPanel_;  // in the running scene while there is an error
};

}  // namespace app
