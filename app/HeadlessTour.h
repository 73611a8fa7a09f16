#pragma once
// `umbral play` where no display exists: the demo's scripted tour, played headless with
// screenshots, then a short summary.

#include <filesystem>
#include <string>

namespace app {

struct TourOptions {
  std::filesystem::path assetRoot;  // the project's assets/ folder
  std::filesystem::path outDir = "out";
};

// Returns the process exit status.
int playHeadlessTour(const TourOptions& options);

}  // namespace app
