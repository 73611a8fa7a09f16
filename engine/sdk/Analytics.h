#pragma once
// The usage-analytics SDK: one initialise call records that the game started. It keeps its
// records on this machine, one JSON line each in `analytics.jsonl` under the user's data folder
// ($XDG_DATA_HOME/umbral, else ~/.local/share/umbral), and never opens a connection. A record
// holds the time and what ran, nothing about the user.

#include <filesystem>

namespace engine::analytics {

struct AnalyticsSettings {
  // Where the records go; empty for the user's data folder.
  std::filesystem::path folder;
};

// The SDK's own settings, for the whole process (tools and tests point it elsewhere).
void configure(AnalyticsSettings settings);

// Records the start of the game once per process; later calls do nothing. A folder that
// cannot be written gives one error line in the engine log, and the game goes on.
void initialize();
bool initialized();

// The file the records go to.
std::filesystem::path recordFile();

}  // namespace engine::analytics
