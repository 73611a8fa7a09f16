/*
 * Turns the player's settings into JSON text and back, and keeps them in range. Reading goes from
 * the file through readSettingValues into a PlaySettings, then through clamped; a refusal on the
 * way discards what was read and returns the defaults with a warning. Writing clamps first, then
 * builds the text and hands it to a replacement file. The key names serve both directions, so
 * after renaming one, files holding the old name are refused. Recordings store the settings
 * through the same functions.
 */
#include "app/PlaySettings.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonText.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/platform/UserFolders.h"

namespace app {
namespace {

using Json = nlohmann::json;
using DeviceType = First_Person_Controller_Manager::DeviceType;

constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

constexpr const char* kHorizontal = "lookSensitivityHorizontal";
constexpr const char* kVertical = "lookSensitivityVertical";
constexpr const char* kInvert = "invertVerticalLook";
constexpr const char* kVolume = "masterVolume";
constexpr const char* kConfiguration = "configuration";
constexpr const char* kFrameRate = "showFrameRate";

// std::clamp returns NaN unchanged, because comparisons with it are false, so non-finite values
// are caught first. Infinity also gives the fallback, not the nearer bound.
float clampFinite(float v, float lo, float hi, float fallback) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

}  // namespace

// Stops at the first bad value, with those before it already in `out`, so a caller must drop `out`
// when a problem is returned. A key that is absent leaves its field as it was.
std::string readSettingValues(const Json& json, PlaySettings& out) {
  if (!json.is_object()) return "it is not a JSON object";
  for (auto it = json.begin(); it != json.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    if (key == kHorizontal || key == kVertical || key == kVolume) {
      if (!v.is_number()) return "'" + key + "' is not a number";
      const float f = v.get<float>();
      (key == kHorizontal ? out.lookHorizontal
       : key == kVertical ? out.lookVertical
                          : out.masterVolume) = f;
    } else if (key == kInvert || key == kFrameRate) {
      if (!v.is_boolean()) return "'" + key + "' is not true or false";
      (key == kInvert ? out.invertVertical : out.showFrameRate) = v.get<bool>();
    } else if (key == kConfiguration) {
      // null clears the choice, which differs from leaving the key out: that keeps what `out`
      // held.
      if (v.is_null()) {
        out.configuration.reset();
      } else if (v.is_string() && deviceFromName(v.get<std::string>())) {
        out.configuration = deviceFromName(v.get<std::string>());
      } else {
        return "'configuration' is not \"Mobile\", \"PC\" or null";
      }
    } else {
      return "it has a key this game does not know ('" + engine::printable(key) + "')";
    }
  }
  return {};
}

std::optional<DeviceType> deviceFromName(std::string_view name) {
  if (name == "Mobile") return DeviceType::Mobile;
  if (name == "PC") return DeviceType::PC;
  return std::nullopt;
}

const char* deviceName(DeviceType type) {
  return type == DeviceType::PC ? "PC" : "Mobile";
}

// Works on its own copy; the switches and the configuration have no range and pass through.
PlaySettings clamped(PlaySettings s) {
  const PlaySettings defaults;
  s.lookHorizontal = clampFinite(s.lookHorizontal, PlaySettings::kMinSensitivity,
                                 PlaySettings::kMaxSensitivity, defaults.lookHorizontal);
  s.lookVertical = clampFinite(s.lookVertical, PlaySettings::kMinSensitivity,
                               PlaySettings::kMaxSensitivity, defaults.lookVertical);
  s.masterVolume = clampFinite(s.masterVolume, 0.0f, 1.0f, defaults.masterVolume);
  return s;
}

SettingsRead readSettings(const std::filesystem::path& file) {
  const std::string name = "the settings file " + file.string();
  std::error_code ec;
  // `name` starts with "the ", which substr(4) cuts off to fit this sentence.
  if (!std::filesystem::exists(file, ec))
    return {{}, "Settings: there is no " + name.substr(4) + " yet; playing with the defaults"};
  auto refuse = [&](const std::string& why) {
    return SettingsRead{{},
                        "Settings: " + name + " is not used (" + why +
                            "); playing with the defaults, and the file is left as it is"};
  };
  std::string text;
  try {
    text = engine::readRegularFile(file, kMaxSettingsBytes);
  } catch (const engine::Error& e) {
    return refuse(e.what());
  }
  // Checked before parsing, so a blank file is reported as empty instead of as a syntax error.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return refuse("it is empty");
  PlaySettings read;
  try {
    if (const std::string problem = readSettingValues(engine::parseJsonText(text), read);
        !problem.empty())
      return refuse(problem);
  } catch (const std::exception& e) {
    return refuse(e.what());
  }
  const PlaySettings inRange = clamped(read);
  // A sensitivity of 9 comes back as 5 with the warning; the file itself is not rewritten here.
  if (inRange != read)
    return {inRange, "Settings: values of " + name + " outside their range are brought into it"};
  return {read, ""};
}

// ordered_json keeps the keys in the order they are set here. A float is stored as a double and
// printed in full, so 0.1f becomes 0.10000000149011612 and reads back as the same float.
std::string settingsText(const PlaySettings& s) {
  nlohmann::ordered_json json;
  json[kHorizontal] = s.lookHorizontal;
  json[kVertical] = s.lookVertical;
  json[kInvert] = s.invertVertical;
  json[kVolume] = s.masterVolume;
  json[kConfiguration] = s.configuration ? nlohmann::ordered_json(deviceName(*s.configuration))
                                         : nlohmann::ordered_json(nullptr);
  json[kFrameRate] = s.showFrameRate;
  return json.dump(2) + "\n";
}

bool writeSettings(const std::filesystem::path& file, const PlaySettings& settings,
                   std::string& problem) {
  try {
    std::error_code ec;
    // With `ec` passed, a failure does not throw filesystem_error, which the handler below would
    // not catch.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    engine::ReplacementFile out(file);
    out.stream() << settingsText(clamped(settings));
    out.commit();
    return true;
  } catch (const engine::Error& e) {
    problem = e.what();
    return false;
  }
}

std::filesystem::path defaultSettingsFile() {
  const std::string folder = engine::configFolder();
  if (folder.empty()) return {};
  return std::filesystem::path(folder) / "umbral" / "settings.json";
}

}  // namespace app
