#pragma once
// The headless runner behind `umbral run`: plays a scene at a fixed step with a scripted input
// and every subsystem (audio on the loopback mixer), and writes one JSON line per frame
// (docs/SCENES.md has the trace format).

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The seed engine::random() gets for every run, so traces repeat.
inline constexpr uint64_t kRunSeed = 0x756d6272616cull;

struct RunOptions {
  std::filesystem::path scene;
  std::optional<std::filesystem::path> input;
  // At most one of the two; neither runs one second.
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  double step = 1.0 / 60.0;  // s per frame
  std::vector<std::string> watches;
  // The folder asset paths are relative to; by default the nearest folder named "assets" that
  // holds the scene file, else ./assets.
  std::optional<std::filesystem::path> assetRoot;
  uint64_t seed = kRunSeed;
};

// Runs and writes the trace to `trace`. Returns 0 after the run; 1 with the problem written to
// `errors` when the scene, the script or a watch path is refused (nothing is run then), or when
// the options are unusable.
int runHeadless(const RunOptions& options, std::ostream& trace, std::ostream& errors);

// The asset folder a run of `scene` uses when none is given.
std::filesystem::path defaultAssetRoot(const std::filesystem::path& scene);

}  // namespace engine
