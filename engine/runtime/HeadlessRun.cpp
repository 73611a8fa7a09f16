/*
 * Plays a scene without a window for a set length and writes one JSON line of trace per frame,
 * with screenshots on request. runHeadless checks the options, reads the input script's header,
 * builds the engine and its subsystems, loads the scene, and only then resolves watches and the
 * rest of the script against it. Its loop steps the engine, writes the trace line, then saves the
 * pictures that are due. TraceLines gathers log lines and sounds between writes. Output files are
 * written under temporary names and committed at the end.
 */
#include "engine/runtime/HeadlessRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <ostream>

#include "engine/audio/SoundReports.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/LoadError.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Subsystems.h"
#include "engine/scene/InputScript.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/ValuePath.h"

namespace engine {
namespace {

using Ordered = nlohmann::ordered_json;

// The sounds started since the last call, as the trace lists them. Clips loaded as assets are
// named by their asset path.
Ordered takeSounds(SoundRecorder& sounds) {
  // Made an array explicitly, so a frame without sounds is written as [] and not null.
  Ordered out = Ordered::array();
  for (const SoundRecorder::Entry& e : sounds.entries())
    out.push_back(
        Ordered{{"source", e.source}, {"clip", e.clip}, {"volume", detail::writeFloat(e.volume)}});
  sounds.clear();
  return out;
}

// Stands in for the renderer at the render step: draws only the frames a screenshot is taken
// of, the first whose game time has reached the next picture's moment. The game reads nothing
// of what is drawn, so the trace is the same as with every frame drawn.
class PicturedFramesOnly final : public FrameSystem {
 public:
  // Takes the renderer's place in the frame loop and does not put it back when destroyed. The
  // shots and the index are held by reference and must outlive this object; runHeadless moves the
  // index on after each frame.
  PicturedFramesOnly(Engine& engine, Renderer& renderer, const std::vector<Screenshot>& shots,
                     const size_t& nextShot)
      : engine_(engine), renderer_(renderer), shots_(shots), nextShot_(nextShot) {
    engine_.removeSystem(renderer_);
    engine_.addSystem(FrameStep::Render, *this);
  }
  ~PicturedFramesOnly() override { engine_.removeSystem(*this); }
  PicturedFramesOnly(const PicturedFramesOnly&) = delete;
  PicturedFramesOnly& operator=(const PicturedFramesOnly&) = delete;

  void runFrameStep() override {
    // The same comparison as takeScreenshots makes. At a step of 0.02 s, a shot at 0.05 s skips
    // the frames at 0.02 and 0.04 and draws the one at 0.06.
    if (nextShot_ >= shots_.size() || shots_[nextShot_].time > engine_.time().time()) return;
    renderer_.render();
    ++rendered_;
  }
  int64_t rendered() const { return rendered_; }

 private:
  Engine& engine_;
  Renderer& renderer_;
  const std::vector<Screenshot>& shots_;  // in time order
  const size_t& nextShot_;                // the first not taken yet
  int64_t rendered_ = 0;
};

}  // namespace

// Collects one frame's log lines.
class TraceLines::Collector final : public LogSink {
 public:
  void write(LogLevel level, std::string_view line) override {
    // The lock lets lines be logged from other threads while the run takes the collected ones.
    std::lock_guard lock(mutex_);
    Ordered entry;
    entry["level"] = level == LogLevel::Error ? "error" : "info";
    entry["text"] = std::string(line);
    log_.push_back(std::move(entry));
  }
  // Hands over what was collected since the last call.
  Ordered takeLog() {
    std::lock_guard lock(mutex_);
    Ordered out = std::move(log_);
    // A moved-from JSON value is null, so it is made an array again; a frame without lines then
    // gives [].
    log_ = Ordered::array();
    return out;
  }

 private:
  std::mutex mutex_;
  Ordered log_ = Ordered::array();
};

TraceLines::TraceLines(std::shared_ptr<const AssetDatabase> assets)
    : assets_(std::move(assets)),
      log_(std::make_shared<Collector>()),
      sink_(log_),
      listening_(sounds_) {}

TraceLines::~TraceLines() = default;

// Empties the collected log and sounds, so it is called once per frame: a second call would write
// a line without them. With no watches and nothing logged, the first line is
// {"frame":0,"time":0.0,"values":{},"log":[],"sounds":[]}.
void TraceLines::write(Engine& engine, std::ostream& out) {
  // Written piece by piece, keys in a fixed order and the watches in the order given.
  const WriteContext written{assets_.get()};
  text_.clear();
  text_ += "{\"frame\":" + std::to_string(engine.time().frameCount());
  text_ += ",\"time\":" + Json(engine.time().time()).dump();
  text_ += ",\"values\":{";
  for (size_t i = 0; i < watches_.size(); ++i) {
    if (i) text_ += ',';
    // The path goes through Json as well, so quotes or backslashes in it are escaped in the key.
    text_ += Json(watches_[i].text()).dump() + ":" + watches_[i].read(written).dump();
  }
  text_ += "},\"log\":" + log_->takeLog().dump();
  text_ += ",\"sounds\":" + takeSounds(sounds_).dump() + "}\n";
  out << text_;
}

// Frame 50 of 200 after 1 s of play and 2 s of wall time, with no length given, reads "frame 50 of
// 200 (25%), 1.0 s of play, 2.0 s of wall time, 25 frames/s". Totals of zero and a wall time of
// zero leave out the parts that would divide by them.
std::string describeProgress(const RunProgress& p) {
  std::string out = "frame " + std::to_string(p.frame);
  if (p.frames && *p.frames > 0)
    out += fmt::format(" of {} ({:.0f}%)", *p.frames,
                       100.0 * static_cast<double>(p.frame) / static_cast<double>(*p.frames));
  out += fmt::format(", {:.1f} s", p.seconds);
  if (p.length && *p.length > 0)
    out += fmt::format(" of {:.1f} s ({:.0f}%)", *p.length, 100.0 * p.seconds / *p.length);
  out += fmt::format(" of play, {:.1f} s of wall time", p.wall);
  if (p.wall > 0) out += fmt::format(", {:.0f} frames/s", static_cast<double>(p.frame) / p.wall);
  return out;
}

std::filesystem::path defaultAssetRoot(const std::filesystem::path& scene) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::absolute(scene, ec).parent_path();
  for (; !dir.empty(); dir = dir.parent_path()) {
    if (dir.filename() == "assets") return dir;
    // A root directory is its own parent, so without this the climb would never end.
    if (dir == dir.parent_path()) break;
  }
  return std::filesystem::current_path(ec) / "assets";
}

namespace {

// The options' own problem, or empty when they can be run.
std::string checkOptions(const RunOptions& options) {
  // The negated range also refuses NaN. It comes first because the length check below divides by
  // the step.
  if (!(options.step >= kMinRunStep && options.step <= kMaxRunStep))
    return fmt::format("the step must be {} to {} s, got {} s", kMinRunStep, kMaxRunStep,
                       options.step);
  if (options.frames && options.seconds) return "give --frames or --seconds, not both";
  if (options.frames && (*options.frames < 0 || *options.frames > kMaxRunFrames))
    return fmt::format("a run has 0 to {} frames, got {}", kMaxRunFrames, *options.frames);
  if (options.seconds) {
    if (!(*options.seconds >= 0) || !std::isfinite(*options.seconds))
      return "the run's length must be 0 s or more";
    // The frame limit holds for a length in seconds too: 10 s at a step of 0.02 s counts as 500
    // frames.
    if (*options.seconds / options.step > static_cast<double>(kMaxRunFrames))
      return fmt::format("{} s at a step of {} s is more than {} frames", *options.seconds,
                         options.step, kMaxRunFrames);
  }
  for (const Screenshot& shot : options.screenshots)
    if (!(shot.time >= 0) || !std::isfinite(shot.time) || shot.file.empty())
      return "a screenshot needs a time of 0 s or more and a file name";
  // Watch paths become keys of one JSON object, so a repeated path would give a repeated key. They
  // are compared as text.
  for (size_t i = 0; i < options.watches.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (options.watches[i] == options.watches[j])
        return "the watch path '" + options.watches[i] + "' is given twice";
  if (options.assetRoot) {
    std::error_code ec;
    if (!std::filesystem::is_directory(*options.assetRoot, ec))
      return "the asset folder '" + options.assetRoot->string() + "' does not exist";
  }
  // No output may be an input, nor another output: either would be written over.
  std::vector<std::pair<std::string, std::filesystem::path>> inputs{{"the scene", options.scene}};
  if (options.input) inputs.emplace_back("the input script", *options.input);
  std::vector<std::pair<std::string, std::filesystem::path>> outputs;
  if (options.traceFile) outputs.emplace_back("the trace", *options.traceFile);
  for (const Screenshot& shot : options.screenshots)
    outputs.emplace_back("the screenshot at " + fmt::format("{}", shot.time) + " s", shot.file);
  // Each output is compared with every input and with the outputs before it, so each pair is
  // looked at once and the message can name both.
  for (size_t i = 0; i < outputs.size(); ++i) {
    const auto& [what, file] = outputs[i];
    for (const auto& [input, path] : inputs)
      if (sameFile(file, path))
        return what + " would be written over " + input + " (" + path.string() + ")";
    for (size_t j = 0; j < i; ++j)
      if (sameFile(file, outputs[j].second))
        return what + " and " + outputs[j].first + " are one file (" + file.string() + ")";
  }
  return {};
}

}  // namespace

// Returns 0 when all went well and 1 otherwise. Problems before the first frame return at once,
// before any trace is written. Later ones are reported and set the status, while the code goes on
// to finish the trace and the remaining pictures.
int runHeadless(const RunOptions& options, std::ostream& traceStream, std::ostream& errors) {
  if (!typeRegistry().problems().empty()) {
    for (const std::string& p : typeRegistry().problems())
      errors << "registration: " << p << "\n";
    return 1;
  }
  if (const std::string problem = checkOptions(options); !problem.empty()) {
    errors << problem << "\n";
    return 1;
  }
  auto assets =
      std::make_shared<AssetDatabase>(options.assetRoot.value_or(defaultAssetRoot(options.scene)));
  // The script's header comes first: its steps decide the clock, its seed and input state hold
  // before the scene loads.
  Json scriptDocument;
  ScriptHeader header;
  if (options.input) {
    try {
      scriptDocument = readSceneFile(*options.input);
      header = InputScript::readHeader(scriptDocument, options.input->string());
    } catch (const Error& e) {
      // Named as what it is: the scene's messages look the same.
      errors << InputScript::describeRefusal(e) << "\n";
      return 1;
    }
  }
  const bool recordedSteps = !header.steps.empty();
  // A frames value of -1 means the run is measured in seconds. A script with 300 recorded steps
  // and no length option gives 300; asking for 2 seconds gives -1 and 2.0; with neither option nor
  // recorded steps the run lasts 1 second.
  const int64_t frames = recordedSteps && !options.frames && !options.seconds
                             ? static_cast<int64_t>(header.steps.size())
                             : options.frames.value_or(-1);
  const double seconds = options.seconds.value_or(options.frames ? 0.0 : 1.0);

  // Made before the scene loads, so that what loading logs reaches the line of frame 0.
  TraceLines lines(assets);
  // The script's seed wins over the option's. Seeding comes before loading so that random draws
  // made while the scene loads repeat too.
  random().seed(header.seed.value_or(options.seed));

  ads::AdsSettings adSettings = options.ads;
  if (header.adLatency) adSettings.loadLatency = *header.adLatency;
  if (header.adLatencyJitter) adSettings.latencyJitter = *header.adLatencyJitter;
  if (header.adFailRate) adSettings.failRate = *header.adFailRate;
  // The real clock fed the recorded steps: the ad network waits for its due work as it does at
  // a fixed step, as the recorded play did.
  if (recordedSteps) adSettings.lockstep = true;

  // With recorded steps the engine has no fixed step of its own; the loop hands it each frame's
  // step.
  Engine engine({.fixedStep = recordedSteps ? 0.0 : options.step});
  // The mixer runs on the loopback device: real mixing at the run's steps, no sound card.
  std::unique_ptr<Subsystems> systems;
  // These are destroyed in reverse order: the add-on, the script, the watches and the game go
  // before the subsystems, and the engine they were all built on goes last.
  std::unique_ptr<RecordedGame> game;
  std::vector<ValuePath> watches;
  std::unique_ptr<InputScript> script;
  std::shared_ptr<void> addOn;  // before the subsystems go
  try {
    SubsystemSettings settings{.audio = {.backend = AudioBackend::Loopback}, .ads = adSettings};
    // Render settings are given only when pictures are wanted, which is why the code below asks
    // whether there is a renderer.
    if (!options.screenshots.empty())
      settings.render = RenderSettings{.width = options.renderWidth,
                                       .height = options.renderHeight,
                                       .assetRoot = assets->root()};
    systems = std::make_unique<Subsystems>(engine, settings);
    header.applyInput(engine.input());
    if (!header.play.is_null() && options.recordedGame) {
      // Only making the game is reported as a refusal of the script. Errors from its load() below
      // reach the outer handler and keep their own wording.
      try {
        game = options.recordedGame(engine, *systems, options.scene, assets, header.play,
                                    options.input->string());
      } catch (const Error& e) {
        errors << InputScript::describeRefusal(e) << "\n";
        return 1;
      }
      game->load();
    } else {
      loadSceneFile(engine, options.scene, assets);
    }
    // Paths are resolved against the live scene, so this must follow loading. The inner handler
    // adds which path was bad.
    for (const std::string& w : options.watches) {
      try {
        watches.push_back(ValuePath::parse(w, *engine.scene()));
      } catch (const Error& e) {
        errors << "bad watch path '" << w << "': " << e.what() << "\n";
        return 1;
      }
    }
    lines.watch(std::move(watches));
    if (options.input) {
      try {
        // The body of the script is read only now because, unlike its header, it is resolved
        // against the loaded scene.
        script =
            InputScript::read(scriptDocument, options.input->string(), *engine.scene(), assets);
      } catch (const Error& e) {
        errors << InputScript::describeRefusal(e) << "\n";
        return 1;
      }
    }
    if (options.addOn) addOn = options.addOn(engine, *systems);
  } catch (const Error& e) {
    errors << e.what() << "\n";
    return 1;
  }
  // Opened after all the setup, so a run refused earlier never touches the trace file.
  std::unique_ptr<ReplacementFile> traceFile;
  if (options.traceFile) {
    try {
      traceFile = std::make_unique<ReplacementFile>(*options.traceFile);
    } catch (const Error& e) {
      errors << "the trace: " << e.what() << "\n";
      return 1;
    }
  }
  std::ostream& trace = traceFile ? traceFile->stream() : traceStream;
  if (script) engine.addInputSource(*script);

  auto line = [&] { lines.write(engine, trace); };

  // Taken in time order; equal times keep the order given.
  std::vector<Screenshot> shots = options.screenshots;
  std::stable_sort(shots.begin(), shots.end(),
                   [](const Screenshot& a, const Screenshot& b) { return a.time < b.time; });
  size_t nextShot = 0;
  std::optional<PicturedFramesOnly> drawing;
  // Declared after shots and nextShot, so it is destroyed before the two variables it refers to.
  if (systems->renderer()) drawing.emplace(engine, *systems->renderer(), shots, nextShot);
  int status = 0;
  // Pictures taken, each put in its place when the run ends.
  std::vector<std::unique_ptr<ReplacementFile>> pictures;
  // Saves every shot whose time has come, so several can share one frame: with a step of 0.02 s,
  // shots at 0.05 and 0.055 s both show the frame at 0.06 s. A shot that fails is reported and
  // passed over, not tried again at the next frame.
  auto takeScreenshots = [&] {
    Renderer* renderer = systems->renderer();
    for (; renderer && nextShot < shots.size() && shots[nextShot].time <= engine.time().time();
         ++nextShot) {
      const Screenshot& shot = shots[nextShot];
      try {
        std::error_code ec;
        if (shot.file.has_parent_path())
          std::filesystem::create_directories(shot.file.parent_path(), ec);
        auto picture = std::make_unique<ReplacementFile>(shot.file);
        renderer->saveScreenshot(picture->temporaryPath());
        // Kept only once the picture is saved; after a failure it is dropped without being
        // committed.
        pictures.push_back(std::move(picture));
        errors << "screenshot " << shot.file.string() << " at " << engine.time().time() << " s\n";
      } catch (const Error& e) {
        errors << e.what() << "\n";
        status = 1;
      }
    }
  };

  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = Clock::now();
  Clock::time_point lastProgress = started;
  auto reportProgress = [&] {
    const Clock::time_point now = Clock::now();
    // Measured from the last report on a steady clock, so changes to the system time do not
    // disturb it. An interval of 0 reports after every frame.
    if (std::chrono::duration<double>(now - lastProgress).count() < options.progressInterval)
      return;
    lastProgress = now;
    options.progress({.frame = engine.time().frameCount(),
                      .frames = options.frames,
                      .seconds = engine.time().unpausedTime(),
                      .length = options.frames ? std::nullopt : std::optional<double>(seconds),
                      .wall = std::chrono::duration<double>(now - started).count()});
  };

  line();  // frame 0: the scene as loaded, with the lines its creation hooks wrote
  if (options.afterFrame) options.afterFrame(engine);
  for (;;) {
    // A length in seconds is measured by unpausedTime(), while screenshots go by time(). With 0
    // frames the loop ends at once and the trace holds just the line for frame 0.
    const bool more =
        frames >= 0 ? engine.time().frameCount() < frames : engine.time().unpausedTime() < seconds;
    // The frame limit is tested here as well because a run measured in seconds can take more
    // frames than its length suggests. A run also ends when the engine has no scene left.
    if (!more || !engine.scene() || engine.time().frameCount() >= kMaxRunFrames) break;
    const auto frame = static_cast<size_t>(engine.time().frameCount());
    // The count before the frame is the index of its step, so the first frame uses step 0. A
    // longer run than the recording stops when the steps run out.
    if (recordedSteps && frame >= header.steps.size()) break;
    if (game) {
      bool going = false;
      try {
        going = game->beforeFrame();
      } catch (const Error& e) {
        errors << e.what() << "\n";
        status = 1;
      }
      // False without an error is a normal end. After an error going is still false, so the run
      // ends here with status 1 and its trace is completed.
      if (!going) break;
    }
    if (recordedSteps)
      engine.frame(header.steps[frame]);
    else
      engine.step();
    // Written before the pictures and the afterFrame hook, so the line shows the frame as the
    // engine left it.
    line();
    takeScreenshots();
    if (options.afterFrame) options.afterFrame(engine);
    if (options.progress) reportProgress();
  }
  if (drawing)
    errors << "rendered " << drawing->rendered() << " of " << engine.time().frameCount()
           << " frames for the screenshots\n";
  // The script is destroyed before the engine, so the engine must let go of it first.
  if (script) engine.removeInputSource(*script);
  // Whatever is left was never due: a shot at 2 s in a run of 1 s is reported and makes the run
  // fail.
  for (; nextShot < shots.size(); ++nextShot) {
    errors << "screenshot " << shots[nextShot].file.string() << " not taken: its moment ("
           << shots[nextShot].time << " s) is after the run's end\n";
    status = 1;
  }
  // Buffered lines must reach the temporary file before commit puts it in place.
  trace.flush();
  // Each commit has its own handler, so one picture that cannot be put in place does not hold back
  // the others or the trace.
  for (const auto& picture : pictures) {
    try {
      picture->commit();
    } catch (const Error& e) {
      errors << e.what() << "\n";
      status = 1;
    }
  }
  if (traceFile) {
    try {
      traceFile->commit();
    } catch (const Error& e) {
      errors << "the trace: " << e.what() << "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace engine
