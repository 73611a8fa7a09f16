#pragma once
// The player's settings of `umbral play` (look sensitivity, inverted look, master volume,
// configuration, frame-rate counter), kept as a small JSON file in the user's configuration
// folder:
//
//   {"lookSensitivityHorizontal": 1, "lookSensitivityVertical": 1, "invertVerticalLook": false,
//    "masterVolume": 1, "configuration": "PC", "showFrameRate": false}
//
// A missing, empty, malformed or unreadable file, or one with a key that is not one of these,
// gives the defaults and one warning line, and is left as it was until the player changes a
// setting. Values out of range are clamped. The file is written whole, through a temporary
// file renamed into place, so an interrupted write never leaves half a file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "controls/First_Person_Controller_Manager.h"

namespace app {

struct PlaySettings {
  static constexpr float kMinSensitivity = 0.1f;  // times the scene's look sensitivity
  static constexpr float kMaxSensitivity = 5.0f;

  float lookHorizontal = 1.0f;
  float lookVertical = 1.0f;
  bool invertVertical = false;
  float masterVolume = 1.0f;  // 0..1
  // The configuration to play; none: the scene's choice.
  std::optional<First_Person_Controller_Manager::DeviceType> configuration;
  bool showFrameRate = false;

  bool operator==(const PlaySettings&) const = default;
};

// The configurations by the names the command line, the settings file and recordings give them:
// "Mobile" and "PC".
std::optional<First_Person_Controller_Manager::DeviceType> deviceFromName(std::string_view name);
const char* deviceName(First_Person_Controller_Manager::DeviceType type);

// The settings with every value in its range.
PlaySettings clamped(PlaySettings settings);

// What reading a settings file gave: the settings, and the warning line when there is one.
struct SettingsRead {
  PlaySettings settings;
  std::string warning;
};

// Reads `file` under the rules above; never throws.
SettingsRead readSettings(const std::filesystem::path& file);
// The settings as the file holds them.
std::string settingsText(const PlaySettings& settings);
// Reads a settings object into `out` (unclamped); the problem of the first value that cannot be
// read, or empty.
std::string readSettingValues(const nlohmann::json& json, PlaySettings& out);
// Writes the whole file (making its folder); false and the reason in `problem` when it fails,
// the file then as it was.
bool writeSettings(const std::filesystem::path& file, const PlaySettings& settings,
                   std::string& problem);

// umbral/settings.json in the user's configuration folder; empty when there is none.
std::filesystem::path defaultSettingsFile();

}  // namespace app
