#include "app/HeadlessTour.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/loop/Engine.h"
#include "engine/physics/CharacterControl.h"
#include "engine/reflection/Registration.h"
#include "engine/render/GlContext.h"
#include "engine/runtime/HeadlessRun.h"
#include "player/PlayerController.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// What a player would want to know of the run: how far the tour went and what it did.
struct TourStats {
  int64_t frames = 0;
  double gameTime = 0;    // s; it stands still while an ad pauses the game
  double distance = 0;    // m travelled by the player
  float highest = -1e9f;  // m, the highest the player's centre went
  float fastestFall = 0;  // m/s, the most negative vertical speed of the capsule
  int crouchedFrames = 0;
  int proneFrames = 0;
  int runningFrames = 0;
  bool havePosition = false;
  engine::Vec3 last{0, 0, 0};

  void observe(engine::Engine& engine) {
    frames = engine.time().frameCount();
    gameTime = engine.time().time();
    PlayerController* player = engine::findObjectOfType<PlayerController>();
    if (!player || engine.paused()) return;
    const engine::Vec3 p = player->transform().position();
    if (havePosition) distance += glm::length(p - last);
    last = p;
    havePosition = true;
    highest = std::max(highest, p.y);
    if (auto* capsule = player->gameObject().getComponent<engine::CharacterControl>())
      fastestFall = std::min(fastestFall, capsule->velocity().y);
    crouchedFrames += player->characterState == PlayerController::CharacterState::Crouch;
    proneFrames += player->characterState == PlayerController::CharacterState::Prone;
    runningFrames += player->isRunning;
  }
};

// The tour lasts until its last scripted event, and a moment more to see where it ends.
double tourLength(const engine::Json& script) {
  double last = 0;
  for (const engine::Json& event : script.value("events", engine::Json::array()))
    if (event.contains("time") && event["time"].is_number())
      last = std::max(last, event["time"].get<double>());
  return last + 2.0;
}

bool readJson(const fs::path& file, engine::Json& out) {
  std::ifstream in(file);
  if (!in) return false;
  out = engine::Json::parse(in, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  return !out.is_discarded();
}

// The demo's tour: its scene, script, length and pictures with their captions.
bool demoTour(const TourOptions& options, engine::RunOptions& run,
              std::vector<std::string>& captions) {
  const fs::path scenes = options.assetRoot / "scenes";
  run.scene = scenes / "demo.json";
  run.input = scenes / "demo-tour.json";
  engine::Json script, shots;
  if (!readJson(*run.input, script)) {
    std::fprintf(stderr, "umbral play: cannot read the tour %s\n", run.input->string().c_str());
    return false;
  }
  run.seconds = tourLength(script);
  // The moments worth a picture, with their captions for the summary.
  if (readJson(scenes / "demo-shots.json", shots) && shots.is_array())
    for (const engine::Json& shot : shots) {
      if (!shot.is_object() || !shot.contains("time") || !shot["time"].is_number() ||
          !shot.contains("file") || !shot["file"].is_string())
        continue;
      // Only a plain file name: the pictures stay inside the output folder.
      const fs::path name = fs::path(shot["file"].get<std::string>()).filename();
      if (name.empty() || name == "." || name == "..") continue;
      run.screenshots.push_back({shot["time"].get<double>(), options.outDir / name});
      captions.push_back(shot.value("what", ""));
    }
  return true;
}

// Another scene: a while of play without input, pictured after a second and near the end.
void sceneRun(const TourOptions& options, engine::RunOptions& run,
              std::vector<std::string>& captions) {
  run.scene = options.scene;
  run.seconds = kSceneSeconds;
  const std::string stem = options.scene.stem().string();
  run.screenshots = {{1.0, options.outDir / (stem + "-start.png")},
                     {kSceneSeconds - 1.0, options.outDir / (stem + "-end.png")}};
  captions = {"after a second", "a second before the end"};
}

}  // namespace

int playHeadlessTour(const TourOptions& options) {
  const bool tour = options.scene.empty();
  engine::RunOptions run;
  run.assetRoot = options.assetRoot;
  std::vector<std::string> captions;
  if (tour && !demoTour(options, run, captions)) return 1;
  if (!tour) sceneRun(options, run, captions);

  if (!run.screenshots.empty()) {
    // A machine without any GL still gets its tour, without the pictures.
    try {
      const engine::GlContext probe;
    } catch (const engine::NoHeadlessGlError& e) {
      std::cout << e.what() << "; touring without screenshots." << std::endl;
      run.screenshots.clear();
      captions.clear();
    }
  }

  TourStats stats;
  run.afterFrame = [&](engine::Engine& engine) { stats.observe(engine); };

  std::error_code ec;
  fs::create_directories(options.outDir, ec);
  const fs::path traceFile =
      options.outDir / (tour ? "tour-trace.jsonl" : options.scene.stem().string() + "-trace.jsonl");
  run.traceFile = traceFile;
  if (tour) run.watches = {"Player.position"};
  if (isatty(STDOUT_FILENO))
    run.progress = [](const engine::RunProgress& p) {
      std::cout << "  " << engine::describeProgress(p) << std::endl;
    };

  std::cout << "Playing " << (tour ? "the demo tour" : run.scene.string()) << " headless ("
            << *run.seconds << " s of game time, " << run.screenshots.size() << " screenshots)..."
            << std::endl;
  std::ostringstream unused;  // the trace goes to its file
  const auto start = std::chrono::steady_clock::now();
  // Progress (each screenshot as it is written) and problems go to the terminal as they come.
  const int status = engine::runHeadless(run, unused, std::cout);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (tour && !stats.havePosition) {
    std::fprintf(stderr, "umbral play: the tour did not run\n");
    return status ? status : 1;
  }
  if (stats.frames == 0) return status ? status : 1;  // refused; the reason is written
  const double frames = static_cast<double>(stats.frames);
  const double fps = wall > 0 ? frames / wall : 0;
  std::printf(
      "\n%s\n  %.0f frames, %.1f s of game time, in %.1f s of real time (%.0f frames "
      "per second%s)\n",
      tour ? "Tour summary" : "Summary", frames, stats.gameTime, wall, fps,
      run.screenshots.empty() ? ", not rendering"
                              : ", rendering only the pictured frames, in software");
  if (stats.havePosition)
    std::printf(
        "  travelled %.0f m; highest point %.1f m; fastest fall %.1f m/s\n"
        "  ran %.1f s, crouched %.1f s, lay prone %.1f s\n"
        "  ended at (%.1f, %.1f, %.1f)\n",
        stats.distance, stats.highest, stats.fastestFall, stats.runningFrames * run.step,
        stats.crouchedFrames * run.step, stats.proneFrames * run.step, stats.last.x, stats.last.y,
        stats.last.z);
  if (!run.screenshots.empty()) {
    std::printf("  screenshots in %s:\n", options.outDir.string().c_str());
    for (size_t i = 0; i < run.screenshots.size(); ++i)
      std::printf("    %-24s %s\n", run.screenshots[i].file.filename().string().c_str(),
                  captions[i].c_str());
  }
  std::fflush(stdout);
  if (status == 0) std::printf("  the frame-by-frame trace: %s\n", traceFile.string().c_str());
  return status;
}

}  // namespace app
