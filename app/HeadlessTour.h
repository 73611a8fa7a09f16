#pragma once
// `umbral play` where no display exists: the demo's scripted tour, or the scene given, played
// headless with screenshots, then a short summary.

#include <filesystem>
#include <string>

namespace app {

struct TourOptions {
  std::filesystem::path assetRoot;  // the project's assets/ folder, or the scene's
  // Empty: the demo and its tour (scenes/demo-tour.json, the pictures of demo-shots.json).
  // Else this scene for kSceneSeconds of play without input, pictured near its start and end.
  std::filesystem::path scene;
  std::filesystem::path outDir = "out";
};

inline constexpr double kSceneSeconds = 10.0;

// Returns the process exit status.
int playHeadlessTour(const TourOptions& options);

}  // namespace app
