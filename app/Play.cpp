#include "app/Play.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/HeadlessTour.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/Window.h"
#include "engine/runtime/HeadlessRun.h"
#include "engine/runtime/Subsystems.h"
#include "engine/scene/SceneLoader.h"

namespace app {

namespace {

using DeviceType = First_Person_Controller_Manager::DeviceType;

constexpr int kWindowWidth = 1280;  // points
constexpr int kWindowHeight = 720;
constexpr int kFallbackRefreshRate = 60;  // Hz, when vsync is refused and the display is silent

int usage(int status) {
  std::fputs(
      "usage: umbral play [SCENE] [--device Mobile|PC] [--assets DIR]\n"
      "  Plays the scene (default DIR/scenes/demo.json) in a window. --device sets the\n"
      "  configuration: Mobile (on-screen controls; the left mouse button acts as a finger) or\n"
      "  PC (keyboard and mouse). Without a display it plays the demo tour headless.\n",
      status == 0 ? stdout : stderr);
  return status;
}

std::optional<DeviceType> parseDevice(std::string_view text) {
  if (text == "Mobile") return DeviceType::Mobile;
  if (text == "PC") return DeviceType::PC;
  return std::nullopt;
}

// Every selector of the scene, inactive ones too, so that whichever publishes uses the choice.
void applyDevice(engine::Scene& scene, DeviceType device) {
  std::vector<First_Person_Controller_Manager*> selectors;
  bool found = false;
  for (engine::GameObject* root : scene.roots()) {
    root->getComponentsInChildren(selectors, true);  // this root's alone
    for (First_Person_Controller_Manager* selector : selectors)
      selector->currentDeviceType = device;
    found = found || !selectors.empty();
  }
  if (!found)
    engine::log().info(
        "The scene has no First_Person_Controller_Manager; --device changes nothing");
}

// The application settings as last handed to the window and the pacer.
class AppliedSettings {
 public:
  void update(const engine::Application& app, engine::Window& window, engine::FramePacer& pacer) {
    if (first_ || app.targetFrameRate != rate_) {
      rate_ = app.targetFrameRate;
      const bool useVsync = rate_ < 1;
      const bool vsyncTaken = window.setVsync(useVsync);
      // A driver without vsync would let frames run as fast as they can; pace to the display.
      if (useVsync && !vsyncTaken) {
        const int refresh = window.refreshRate();
        pacer.setTargetFrameRate(refresh > 0 ? refresh : kFallbackRefreshRate);
      } else {
        pacer.setTargetFrameRate(rate_);
      }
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
  if (!options.scene.empty()) return options.scene;
  return playAssetRoot(options) / "scenes" / "demo.json";
}

int playWindowed(const PlayOptions& options) {
  engine::Window window({.title = "Umbral", .width = kWindowWidth, .height = kWindowHeight});
  engine::ScopedSink console(std::make_shared<engine::ConsoleSink>());
  engine::Engine engine;  // the real clock
  engine::SdlInput input(window, engine.input());
  const InputSourceScope registered(engine, input);

  const std::filesystem::path root = playAssetRoot(options);
  engine::PixelSize rendered = window.drawableSize();
  engine::Subsystems systems(engine, {.audio = {.backend = engine::AudioBackend::Automatic},
                                      .render = engine::RenderSettings{
                                          .width = rendered.width,
                                          .height = rendered.height,
                                          .useCurrentContext = true,
                                          .assetRoot = root,
                                      }});
  engine::Renderer& renderer = *systems.renderer();

  const std::filesystem::path scene = playScene(options);
  try {
    std::function<void(engine::Scene&)> override;
    if (options.device)
      override = [device = *options.device](engine::Scene& s) { applyDevice(s, device); };
    engine::loadSceneFile(engine, scene, std::make_shared<engine::AssetDatabase>(root),
                          std::move(override));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "umbral play: %s\n", e.what());
    return 1;
  }
  // The configuration the scene published (its data, or --device).
  const bool pc = First_Person_Controller_Manager::Get_CurrentDeviceType() == DeviceType::PC;
  input.setMouseAsFinger(!pc);
  input.setLockOnClick(pc);

  engine::SteadyPacerClock clock;
  engine::FramePacer pacer(clock);
  AppliedSettings applied;
  double realDelta = 0.0;
  while (!input.quitRequested()) {
    applied.update(engine.application(), window, pacer);
    const engine::PixelSize drawable = window.drawableSize();
    if (drawable != rendered && drawable.width > 0 && drawable.height > 0) {
      renderer.resize(drawable.width, drawable.height);
      rendered = drawable;
    }
    engine.frame(realDelta);
    renderer.present(drawable.width, drawable.height);
    window.swap();
    if (options.afterFrame) options.afterFrame(engine, systems);
    realDelta = pacer.finishFrame();
  }
  return 0;
}

int play(int argc, char** argv) {
  PlayOptions options;
  bool haveScene = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") return usage(0);
    if (arg == "--device" && hasValue && parseDevice(argv[i + 1])) {
      options.device = parseDevice(argv[++i]);
    } else if (arg == "--assets" && hasValue) {
      options.assetRoot = argv[++i];
    } else if (!haveScene && !arg.empty() && arg[0] != '-') {
      options.scene = argv[i];
      haveScene = true;
    } else {
      std::fprintf(stderr, "umbral play: bad argument '%s'\n", argv[i]);
      return usage(2);
    }
  }
  try {
    return playWindowed(options);
  } catch (const engine::NoDisplayError& e) {
    std::printf("umbral play: no display (%s); playing the demo tour headless\n",
                e.reason().c_str());
    std::fflush(stdout);
    return playHeadlessTour({.assetRoot = playAssetRoot(options)});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "umbral play: %s\n", e.what());
    return 1;
  }
}

}  // namespace app
