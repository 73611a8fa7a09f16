/*
 * Runs the play command: parses its arguments, opens a session holding the window, engine and
 * game, and steps that session until it asks to stop. play() checks the options and falls back to
 * the headless tour when no display exists; playWindowed() drives PlaySession::frame() in a loop,
 * or hands the session to the browser. Within a frame, pending quits, restarts and file reloads
 * are settled first, then settings and size are applied, the engine steps, and the picture is
 * presented and paced. The time the pacer returns feeds the next frame's step.
 */
#include "app/Play.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "app/HeadlessTour.h"
#include "app/HotReload.h"
#include "app/Recording.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/Window.h"
#include "engine/runtime/HeadlessRun.h"
#include "engine/runtime/Subsystems.h"
#include "engine/scene/SceneLoader.h"

#ifdef __EMSCRIPTEN__
#include "app/Browser.h"
#else
#include "app/DebugOverlay.h"
#endif

namespace app {

namespace {

using DeviceType = First_Person_Controller_Manager::DeviceType;

constexpr int kWindowWidth = 1280;  // points
constexpr int kWindowHeight = 720;

// Help that was asked for goes to stdout with status 0; after a bad argument the same text goes to
// stderr. The status comes back so that callers can write `return usage(2)`.
int usage(int status) {
  std::fputs(
      "usage: umbral play [SCENE] [--device Mobile|PC] [--assets DIR] [--ad-latency S]\n"
      "                   [--ad-fail-rate R] [--watch-files] [--record FILE]\n"
      "  Plays the scene (default DIR/scenes/demo.json) in a window. --device sets the\n"
      "  configuration: Mobile (on-screen controls; the left mouse button acts as a finger) or\n"
      "  PC (keyboard and mouse). Without a display it plays SCENE headless for 10 s of play\n"
      "  with two screenshots in out/ (without SCENE: the demo's scripted tour).\n"
      "  --ad-latency and --ad-fail-rate set the local ad network's load time (s) and its\n"
      "  share of loads that get no ad (0..1), to try slow or failing networks.\n"
      "  --watch-files reloads the scene when its file or an asset it uses changes, keeping\n"
      "  the player where it stands; a file that is refused leaves the scene running and its\n"
      "  error on screen.\n"
      "  --record writes the play's input and frame steps to FILE when it ends; `umbral run\n"
      "  SCENE --input FILE` plays it again headless, to the same trace.\n",
      status == 0 ? stdout : stderr);
  return status;
}

}  // namespace

bool parseAdSetting(const char* text, double most, double& out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // The whole text must be a number: "0.5" passes, while "0.5x" stops strtod early and fails. The
  // negated comparison also turns away NaN, and a finite `most` turns away infinity. `out` is
  // written only on success, so a refused value leaves the earlier setting.
  if (end == text || *end != '\0' || !(v >= 0.0) || v > most) return false;
  out = v;
  return true;
}

namespace {

// The ad network of a play; a recorded one waits for the network's due work every frame, as a
// run of the recording does, so that ads land in the same frames.
engine::ads::AdsSettings playAds(const PlayOptions& options) {
  engine::ads::AdsSettings ads = options.ads;
  if (options.record) ads.lockstep = true;
  return ads;
}

// Frames per second; below 1, the display's pace.
void applyFrameRate(int rate, engine::Window& window, engine::FramePacer& pacer) {
#ifdef __EMSCRIPTEN__
  // The browser runs a frame each time it draws the page, in step with the display, and nothing
  // may sleep on its thread: there is no pace to set.
  (void)rate, (void)window, (void)pacer;
#else
  constexpr int kFallbackRefreshRate = 60;  // Hz, when vsync is refused and the display is silent
  // A rate below 1 asks for vsync; any other turns it off and leaves the timing to the pacer, so
  // 30 means vsync off and a target of 30. A rate of 0 with vsync refused takes the display's
  // rate, or 60 when that reads 0 or less.
  const bool useVsync = rate < 1;
  const bool vsyncTaken = window.setVsync(useVsync);
  // A driver without vsync would let frames run as fast as they can; pace to the display.
  if (useVsync && !vsyncTaken) {
    const int refresh = window.refreshRate();
    pacer.setTargetFrameRate(refresh > 0 ? refresh : kFallbackRefreshRate);
  } else {
    pacer.setTargetFrameRate(rate);
  }
#endif
}

// The application settings as last handed to the window and the pacer.
class AppliedSettings {
 public:
  void update(const engine::Application& app, engine::Window& window, engine::FramePacer& pacer) {
    // first_ forces both calls on the first frame, even when the application's values equal the
    // initial ones below; later calls reach the window or pacer only on a change.
    if (first_ || app.targetFrameRate != rate_) {
      rate_ = app.targetFrameRate;
      applyFrameRate(rate_, window, pacer);
    }
    if (first_ || app.sleepTimeout != sleep_) {
      sleep_ = app.sleepTimeout;
      window.keepAwake(sleep_ == engine::SleepTimeout::NeverSleep);
    }
    first_ = false;
  }

 private:
  bool first_ = true;
  int rate_ = -1;
  engine::SleepTimeout sleep_ = engine::SleepTimeout::SystemSetting;
};

// Keeps the source registered exactly as long as it lives.
class InputSourceScope {
 public:
  InputSourceScope(engine::Engine& engine, engine::InputSource& source)
      : engine_(engine), source_(source) {
    engine_.addInputSource(source_);
  }
  ~InputSourceScope() { engine_.removeInputSource(source_); }
  // A copy would remove the same source a second time.
  InputSourceScope(const InputSourceScope&) = delete;
  InputSourceScope& operator=(const InputSourceScope&) = delete;

 private:
  engine::Engine& engine_;
  engine::InputSource& source_;
};

}  // namespace

std::filesystem::path playAssetRoot(const PlayOptions& options) {
  if (options.assetRoot) return *options.assetRoot;
  if (!options.scene.empty()) return engine::defaultAssetRoot(options.scene);
  // The demo beside the working directory, else the one of the tree this program was built from.
  std::error_code ec;
  if (std::filesystem::exists("assets/scenes/demo.json", ec)) return "assets";
  return UMBRAL_ASSET_DIR;
}

std::filesystem::path playScene(const PlayOptions& options) {
  // With `--assets game` and no scene this gives game/scenes/demo.json; a named scene is used as
  // written, not looked up under the root.
  if (!options.scene.empty()) return options.scene;
  return playAssetRoot(options) / "scenes" / "demo.json";
}

// Members are built in this order and destroyed in reverse, so moving one can break the rest: the
// window comes before the input that takes it and the render systems told to use the current
// context, and the engine before everything that holds a reference to it. What can be made only
// later, such as the game, is optional.
struct PlaySession::State {
  explicit State(const PlayOptions& options)
      : window({.title = "Umbral", .width = kWindowWidth, .height = kWindowHeight}),
        input(window, engine.input()),
        registered(engine, input),
        rendered(window.drawableSize()),
        systems(engine, {.audio = {.backend = engine::AudioBackend::Automatic},
                         .ads = playAds(options),
                         .render =
                             engine::RenderSettings{
                                 .width = rendered.width,
                                 .height = rendered.height,
                                 .useCurrentContext = true,
                                 .assetRoot = playAssetRoot(options),
                             }}),
        afterFrame(options.afterFrame) {}

  engine::Window window;
  engine::ScopedSink console{std::make_shared<engine::ConsoleSink>()};
  engine::Engine engine;  // the real clock
  engine::SdlInput input;
  InputSourceScope registered;
  // The drawable size the renderer was last given, which frame() compares against. It stands
  // before `systems`, whose construction reads it.
  engine::PixelSize rendered;
  engine::Subsystems systems;
  std::function<void(engine::Engine&, engine::Subsystems&)> afterFrame;
  engine::SteadyPacerClock clock;
  std::optional<engine::FramePacer> pacer;  // from the end of the load
  AppliedSettings applied;
  // What the pacer returned for the last frame, handed to the next one; the first frame gets 0.
  double realDelta = 0.0;
  std::filesystem::path assetRoot;
  std::filesystem::path scene;
  std::filesystem::path record;
  std::optional<PlayRecorder> recorder;  // with --record, before the load
  std::optional<PlayGame> game;
  bool watchFiles = false;
  std::optional<HotReload> reload;  // with --watch-files, from each load on
#ifndef __EMSCRIPTEN__
  std::optional<DebugOverlay> overlay;  // F3
#endif
};

PlaySession::PlaySession(const PlayOptions& options) : state_(std::make_unique<State>(options)) {
  State& s = *state_;
  s.assetRoot = playAssetRoot(options);
  s.scene = playScene(options);
  s.watchFiles = options.watchFiles;
  const std::filesystem::path settingsFile = options.settingsFile.value_or(defaultSettingsFile());
  PlaySettings settings;
  if (settingsFile.empty()) {
    engine::log().info("Settings: no configuration folder is known; they are not kept");
  } else {
    SettingsRead read = readSettings(settingsFile);
    if (!read.warning.empty()) engine::log().info("{}", read.warning);
    settings = read.settings;
  }
  // The command line outranks the saved configuration; with neither, the scene's own choice
  // stands.
  const std::optional<DeviceType> device = options.device ? options.device : settings.configuration;
  if (options.record) {
    s.record = *options.record;
    // The recorder gets the same ad settings, lockstep included, that the systems were built with,
    // so that a replay can match them.
    s.recorder.emplace(s.engine, PlayRecorder::Play{device, settings, playAds(options)});
  }
  // The callbacks hold a reference to State, which sits behind a unique_ptr and so stays in place
  // even when the session is handed to the browser. They first run inside this emplace, while
  // s.game is still empty, so they must not use it.
  s.game.emplace(s.engine, s.systems,
                 PlayGame::Settings{.scene = s.scene,
                                    .assetRoot = s.assetRoot,
                                    .device = device,
                                    .player = settings,
                                    .settingsFile = settingsFile,
                                    .loaded =
                                        [&s](const std::function<void(engine::Scene&)>& override,
                                             engine::AssetDatabase& assets) {
                                          if (s.watchFiles)
                                            s.reload.emplace(
                                                s.engine,
                                                HotReload::Settings{s.scene, s.assetRoot, override},
                                                assets);
                                        },
                                    .attached =
                                        [&s](DeviceType playing) {
                                          // Any configuration but PC treats the mouse as a finger;
                                          // PC locks it on a click instead. This runs again after
                                          // each load, as a restart may switch the configuration.
                                          s.input.setMouseAsFinger(playing != DeviceType::PC);
                                          s.input.setLockOnClick(playing == DeviceType::PC);
                                        }});
  if (s.recorder) s.recorder->betweenFrames();
  s.pacer.emplace(s.clock);
#ifndef __EMSCRIPTEN__
  s.overlay.emplace(s.engine, *s.systems.renderer(), false);
#endif
}

// The body runs while State is still whole, so the recorder can save before the engine and game
// go. An engine::Error is printed here, since an exception leaving a destructor would end the
// program.
PlaySession::~PlaySession() {
  State& s = *state_;
  if (!s.recorder) return;
  try {
    s.recorder->save(s.record);
    std::fprintf(stderr, "umbral play: recorded %lld frames in %s\n",
                 static_cast<long long>(s.recorder->frames()), s.record.string().c_str());
  } catch (const engine::Error& e) {
    std::fprintf(stderr, "umbral play: the recording was not kept: %s\n", e.what());
  }
}

engine::Engine& PlaySession::engine() {
  return state_->engine;
}

engine::Subsystems& PlaySession::systems() {
  return state_->systems;
}

PauseMenu& PlaySession::menu() {
  return state_->game->menu();
}

bool PlaySession::frame() {
  State& s = *state_;
  if (s.input.quitRequested()) return false;
  try {
    // This may load the level again, which replaces the reloader through the `loaded` callback;
    // polling after it therefore asks the new one.
    if (!s.game->beforeFrame()) return false;
  } catch (const SceneRefusedError& e) {
    // The file changed on disk since it was played: say why and end the game.
    std::fprintf(stderr, "umbral play: %s\n", e.what());
    return false;
  }
  // The steady clock gives seconds that never run backwards, whatever happens to the wall clock.
  // After a reload the scene is new, so the game must attach its menu and the mouse mode again.
  if (s.reload && s.reload->poll(std::chrono::duration<double>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count()))
    s.game->attachScene();
  s.applied.update(s.engine.application(), s.window, *s.pacer);
  const engine::PixelSize drawable = s.window.drawableSize();
  // A size of zero, as a minimised window can report, is skipped: the renderer keeps its last size
  // and is resized only if the next real one differs.
  if (drawable != s.rendered && drawable.width > 0 && drawable.height > 0) {
    s.systems.renderer()->resize(drawable.width, drawable.height);
    s.rendered = drawable;
  }
  s.engine.frame(s.realDelta);
  if (s.recorder) s.recorder->betweenFrames();
  s.systems.renderer()->present(drawable.width, drawable.height);
  s.window.swap();
  if (s.afterFrame) s.afterFrame(s.engine, s.systems);
  s.realDelta = s.pacer->finishFrame();
  return true;
}

int playWindowed(const PlayOptions& options) {
  std::unique_ptr<PlaySession> session;
  try {
    session = std::make_unique<PlaySession>(options);
  } catch (const SceneRefusedError& e) {
    std::fprintf(stderr, "umbral play: %s\n", e.what());
    return 1;
  }
#ifdef __EMSCRIPTEN__
  // Ownership moves to the browser's side, so the session outlives this function and returning 0
  // does not end the game.
  playInBrowser(std::move(session));
#else
  while (session->frame()) {
  }
#endif
  return 0;
}

int play(int argc, char** argv) {
  PlayOptions options;
  bool haveScene = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") return usage(0);
    // A missing or unknown value fails the whole condition, falls through the other branches and
    // ends in refusal(). With `--device PC` the ++i steps past the value, so it is not read as a
    // scene.
    if (arg == "--device" && hasValue && deviceFromName(argv[i + 1])) {
      options.device = deviceFromName(argv[++i]);
    } else if (arg == "--assets" && hasValue) {
      options.assetRoot = argv[++i];
    } else if (arg == "--watch-files") {
      options.watchFiles = true;
    } else if (arg == "--record" && hasValue) {
      options.record = argv[++i];
    } else if (arg == "--ad-latency" && hasValue &&
               parseAdSetting(argv[i + 1], 1e6, options.ads.loadLatency)) {
      ++i;
    } else if (arg == "--ad-fail-rate" && hasValue &&
               parseAdSetting(argv[i + 1], 1.0, options.ads.failRate)) {
      ++i;
    } else if (!haveScene && !arg.empty() && arg[0] != '-') {
      // One scene at most: a second bare word goes to the refusal below, as does an empty
      // argument.
      options.scene = argv[i];
      haveScene = true;
    } else {
      std::fprintf(stderr, "umbral play: %s\n",
                   refusal(arg, hasValue ? argv[i + 1] : nullptr).c_str());
      return usage(2);
    }
  }
  if (std::error_code ec;
      options.assetRoot && !std::filesystem::is_directory(*options.assetRoot, ec)) {
    std::fprintf(stderr, "umbral play: the asset folder '%s' does not exist\n",
                 options.assetRoot->string().c_str());
    return 1;
  }
  if (options.record && options.watchFiles)
    std::fprintf(stderr,
                 "umbral play: a reload from --watch-files is not in the recording; its replay "
                 "goes on in the scene as first loaded\n");
  // Checked before playing, because the recording is written when the session ends; the comparison
  // uses the scene in effect, the default demo included.
  if (options.record && engine::sameFile(*options.record, playScene(options))) {
    std::fprintf(stderr, "umbral play: the recording would be written over the scene (%s)\n",
                 options.record->string().c_str());
    return 1;
  }
  try {
    return playWindowed(options);
  } catch (const engine::NoDisplayError& e) {
#ifdef __EMSCRIPTEN__
    // No WebGL 2 context for the page's canvas; there is nothing to play headless in a page.
    std::fprintf(stderr, "umbral play: %s\n", e.what());
    return 1;
#else
    // The scene asked for, never another: the demo's tour only when none was named.
    std::printf("umbral play: no display (%s); playing %s headless\n", e.reason().c_str(),
                options.scene.empty() ? "the demo tour" : options.scene.string().c_str());
    if (options.watchFiles) std::printf("umbral play: --watch-files needs a window\n");
    if (options.record)
      std::printf("umbral play: nothing is recorded without a display (%s is not written)\n",
                  options.record->string().c_str());
    // Flushed so that these lines come out before whatever the tour writes, also when stdout is a
    // pipe and fully buffered.
    std::fflush(stdout);
    return playHeadlessTour({.assetRoot = playAssetRoot(options), .scene = options.scene});
#endif
  } catch (const std::exception& e) {
    std::fprintf(stderr, "umbral play: %s\n", e.what());
    return 1;
  }
}

}  // namespace app
