#pragma once
// The headless runner behind `umbral run`: plays a scene at a fixed step with a scripted input
// and every subsystem (audio on the loopback mixer), and writes one JSON line per frame
// (docs/SCENES.md has the trace format).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/SoundReports.h"
#include "engine/core/Log.h"
#include "engine/scene/ValuePath.h"
#include "engine/sdk/AdsSystem.h"

namespace engine {

class Engine;
class Subsystems;

// A picture of the run taken in the first frame whose game time has reached `time`.
struct Screenshot {
  double time = 0.0;  // s
  std::filesystem::path file;
};

// The seed engine::random() gets for every run, so traces repeat.
inline constexpr uint64_t kRunSeed = 0x756d6272616cull;

// A run's fixed step lies in this range (s), and a run has at most kMaxRunFrames frames however
// they are given, so no option makes a run that never ends.
inline constexpr double kMinRunStep = 1e-4;
inline constexpr double kMaxRunStep = 1.0;
inline constexpr int64_t kMaxRunFrames = 10'000'000;

// How far a run has come.
struct RunProgress {
  int64_t frame = 0;
  std::optional<int64_t> frames;  // the run's length in frames, when given so
  double seconds = 0;             // s of play so far
  std::optional<double> length;   // the run's length in seconds of play, when given so
  double wall = 0;                // s of wall time since the first frame
};

// "frame 1200 of 3600 (33%), 20.0 s of play, 4.1 s of wall time, 293 frames/s"
std::string describeProgress(const RunProgress& progress);

// The trace as a run writes it: one JSON line per frame with the frame, the game time, the
// watched values, and the log lines written and the sounds started since the line before. It
// collects the log and the sounds from its making on; one may exist at a time.
class TraceLines {
 public:
  explicit TraceLines(std::shared_ptr<const AssetDatabase> assets);
  ~TraceLines();
  TraceLines(const TraceLines&) = delete;
  TraceLines& operator=(const TraceLines&) = delete;

  // The values each line lists, in this order (parsed against the scene loaded).
  void watch(std::vector<ValuePath> watches) { watches_ = std::move(watches); }
  void write(Engine& engine, std::ostream& out);

 private:
  class Collector;
  std::shared_ptr<const AssetDatabase> assets_;
  std::shared_ptr<Collector> log_;
  ScopedSink sink_;
  SoundRecorder sounds_;
  ScopedSoundObserver listening_;
  std::vector<ValuePath> watches_;
  std::string text_;
};

// What the program that recorded a play adds to a run of the recording (an input script with a
// "play" object): it loads the scene as the play did (in the configuration played, with its
// menu and the player's settings), and acts between frames as the play did.
class RecordedGame {
 public:
  virtual ~RecordedGame() = default;
  // The first load, in place of the runner's. Error when the scene is refused.
  virtual void load() = 0;
  // Between two frames (a restart the play's menu asked for, say); false: the play ended.
  virtual bool beforeFrame() = 0;
};

// Makes the program's part from the script's "play" object; LoadError when it is refused.
using RecordedGameMaker = std::function<std::unique_ptr<RecordedGame>(
    Engine& engine, Subsystems& systems, const std::filesystem::path& scene,
    std::shared_ptr<AssetDatabase> assets, const Json& play, const std::string& file)>;

struct RunOptions {
  std::filesystem::path scene;
  // A script whose header gives the frames' steps (a recording of play) runs on the real clock
  // with those steps, and its seed, ad settings and input state replace the run's own.
  std::optional<std::filesystem::path> input;
  // For scripts with a "play" object; without it that object is ignored.
  RecordedGameMaker recordedGame;
  // At most one of the two; neither runs one second. Seconds of play: unscaled time less what
  // the game spent paused (behind a full-screen ad, say), so a pause lengthens the run.
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  double step = 1.0 / 60.0;  // s per frame, kMinRunStep..kMaxRunStep
  // The ads SDK's local network: how long loads take, how many fail (--ad-latency,
  // --ad-fail-rate).
  ads::AdsSettings ads;
  std::vector<std::string> watches;  // each once
  // The folder asset paths are relative to (it must exist); by default the nearest folder named
  // "assets" that holds the scene file, else ./assets.
  std::optional<std::filesystem::path> assetRoot;
  // Where the trace goes: this file, else the stream given to runHeadless.
  std::optional<std::filesystem::path> traceFile;
  uint64_t seed = kRunSeed;
  // With any screenshot asked for, the run renders the frames pictured (and no other) at this
  // size (px) through the headless GL; the folders of the files are made when missing.
  std::vector<Screenshot> screenshots;
  int renderWidth = 1280;
  int renderHeight = 720;
  // Called after every frame (and once for the scene as loaded), for callers that watch the
  // run in ways a value path cannot, such as a summary of the whole run.
  std::function<void(Engine&)> afterFrame;
  // Called once the scene is loaded, before the first line of the trace, with the run's
  // subsystems (a renderer among them when pictures are taken), for what a caller adds to the
  // run (the debug overlay of `umbral run --debug`). What it returns lives until the run ends
  // and goes before the subsystems; an Error it raises refuses the run.
  std::function<std::shared_ptr<void>(Engine&, Subsystems&)> addOn;
  // Called after a frame once every `progressInterval` seconds of wall time (and not before the
  // first interval has passed), for a line on a terminal; nothing of it reaches the trace.
  std::function<void(const RunProgress&)> progress;
  double progressInterval = 5.0;  // s of wall time
};

// Runs and writes the trace to `options.traceFile`, or else to `trace`. Returns 0 after the run;
// 1 with the problem written to `errors` when the scene, the script or a watch path is refused
// or no picture can be rendered, when the options are unusable (an output that is one of the
// run's inputs or another output among them), nothing being run then; or when a screenshot or
// the trace file could not be written or a screenshot's moment lies after the run's end (the
// run is complete then). Output files are written under temporary names beside their targets
// and renamed into place when the run ends, so a refused or interrupted run leaves every
// existing file as it was. Each screenshot written is named on `errors` too, as a note, and so
// is the number of frames rendered for them.
int runHeadless(const RunOptions& options, std::ostream& trace, std::ostream& errors);

// The asset folder a run of `scene` uses when none is given.
std::filesystem::path defaultAssetRoot(const std::filesystem::path& scene);

}  // namespace engine
