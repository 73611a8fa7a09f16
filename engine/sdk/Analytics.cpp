/*
 * Appends one JSON line to a local file the first time initialize() is called in a process.
 * Settings and the once-only flag share one mutex, and the path is worked out from the settings at
 * each use, so configure() has to come before initialize() to affect the record.
 */
#include "engine/sdk/Analytics.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>

#include "engine/core/Log.h"

namespace engine::analytics {
namespace {

struct State {
  std::mutex mutex;
  AnalyticsSettings settings;
  bool initialized = false;
};

// Built on first use, so it is ready even for calls made during static initialisation.
State& state() {
  static State s;
  return s;
}

std::filesystem::path userDataFolder() {
  // A variable that is set but empty counts as unset and falls through to the next choice.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share";
  return std::filesystem::temp_directory_path();
}

// Takes no lock: callers already hold the mutex, which is not recursive.
std::filesystem::path fileIn(const AnalyticsSettings& settings) {
  const std::filesystem::path folder =
      settings.folder.empty() ? userDataFolder() / "umbral" : settings.folder;
  return folder / "analytics.jsonl";
}

}  // namespace

void configure(AnalyticsSettings settings) {
  std::lock_guard lock(state().mutex);
  state().settings = std::move(settings);
}

std::filesystem::path recordFile() {
  std::lock_guard lock(state().mutex);
  return fileIn(state().settings);
}

bool initialized() {
  std::lock_guard lock(state().mutex);
  return state().initialized;
}

void initialize() {
  std::lock_guard lock(state().mutex);
  if (state().initialized) return;
  // Set before writing, so a failed attempt is not repeated.
  state().initialized = true;
  const std::filesystem::path file = fileIn(state().settings);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::app);
  if (ec || !out) {
    log().error("Analytics: cannot record in '{0}'{1}", file.string(),
                ec ? ": " + ec.message() : std::string());
    return;
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  // Doubled braces are fmt's escape for single ones.
  out << fmt::format(R"({{"event": "game_started", "time": {0}, "sdk": 1}})", seconds) << '\n';
  if (!out) log().error("Analytics: cannot record in '{0}'", file.string());
}

}  // namespace engine::analytics
