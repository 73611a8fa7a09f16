// `umbral play`: the window on SDL's offscreen video driver (no display is ever needed), the
// device override, quitting, and the fall-back to the headless tour where there is no display.

#include "app/Play.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/Recording.h"
#include "engine/core/Errors.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/GlContext.h"
#include "engine/runtime/HeadlessRun.h"
#include "engine/runtime/Subsystems.h"
#include "support/Runs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using DeviceType = First_Person_Controller_Manager::DeviceType;

// Sets or clears an environment variable for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// No display of any kind, unless a test adds one, and no desktop session: SDL's video talks
// to the session's message bus when there is one, and that library keeps caches that only a
// shutdown call SDL does not make would free, which the leak checker would report.
struct NoDisplayEnv {
  ScopedEnv display{"DISPLAY", nullptr};
  ScopedEnv wayland{"WAYLAND_DISPLAY", nullptr};
  ScopedEnv driver{"SDL_VIDEODRIVER", nullptr};
  ScopedEnv sessionBus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/umbral-test"};
  ScopedEnv systemBus{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/umbral-test"};
};

// The offscreen window's GL comes from Mesa's EGL. SDL terminates its display when the window
// goes, and Mesa then unloads its driver, orphaning the driver's one-time allocations, which the
// leak checker reports. The headless context's display stays initialised for the process (see
// GlContext), so holding one keeps the driver loaded, as in any run that also renders headless.
void keepGlDriverLoaded() {
  try {
    static engine::GlContext headless;
  } catch (const engine::NoHeadlessGlError&) {
    // No headless GL either; the offscreen window will not be made and the test skips.
  }
}

// A camera looking at a box, and a device-type selector whose data says PC.
fs::path writeTinyScene(const fs::path& dir) {
  const fs::path file = dir / "tiny.json";
  std::ofstream(file) << R"({
    "objects": [
      {"name": "Controls", "components": [
        {"type": "First_Person_Controller_Manager", "fields": {"currentDeviceType": "PC"}}]},
      {"name": "Eye", "position": [0, 0, -3], "components": [
        {"type": "Camera", "fields": {"backgroundColor": [0.2, 0.4, 0.8]}}]},
      {"name": "Box", "components": [{"type": "MeshRenderer", "fields": {"color": [1, 0.5, 0]}}]}
    ]
  })";
  return file;
}

TEST(Play, WindowsNeedADisplay) {
  {
    NoDisplayEnv none;
    try {
      engine::Window window({.title = "test"});
      FAIL() << "a window without a display";
    } catch (const engine::NoDisplayError& e) {
      EXPECT_EQ(e.reason(), "neither DISPLAY nor WAYLAND_DISPLAY is set");
      EXPECT_EQ(std::string(e.what()), "No display: " + e.reason());
    }
  }
  {
    // A display that is named but not there: SDL's drivers with a screen all fail, and the one
    // without a screen that it falls back to is not taken for a display.
    NoDisplayEnv none;
    ScopedEnv bogus("DISPLAY", ":4217");
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_THROW(engine::Window({.title = "test"}), engine::NoDisplayError);
  }
}

TEST(Play, PlaysAFewFramesOffscreenThenQuitsOnTheWindowsQuitEvent) {
  NoDisplayEnv none;
  ScopedEnv offscreen("SDL_VIDEODRIVER", "offscreen");
  keepGlDriverLoaded();
  const fs::path dir = test::tempDir("umbral-play-test");

  int frames = 0;
  bool drewBackground = false;
  bool drewBox = false;
  std::optional<DeviceType> selectorField;
  app::PlayOptions options;
  options.scene = writeTinyScene(dir);
  options.assetRoot = dir;
  options.device = DeviceType::Mobile;  // against the data's PC
  options.settingsFile = dir / "settings.json";
  options.afterFrame = [&](engine::Engine& engine, engine::Subsystems& systems) {
    ++frames;
    if (frames == 1) {
      auto* selector = engine.scene()->findObjectOfType<First_Person_Controller_Manager>();
      if (selector) selectorField = selector->currentDeviceType;
      // The system's screen saver rules by default (SDL itself would turn it off)...
      EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_TRUE);
      // ...and what the game sets at start-up reaches the window and the pacer between frames.
      engine.application().targetFrameRate = 240;
      engine.application().sleepTimeout = engine::SleepTimeout::NeverSleep;
    }
    if (frames == 2) {
      EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_FALSE);
    }
    if (frames == 3) {
      const engine::PixelImage picture = systems.renderer()->readPixels();
      const engine::Rgba corner = picture.at(0, 0);
      const engine::Rgba centre = picture.at(picture.width / 2, picture.height / 2);
      drewBackground = corner.b > 0.7f && corner.g > 0.3f && corner.r < 0.3f;
      drewBox = centre.r > 0.4f && centre.b < 0.2f;
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
    if (frames > 50) std::abort();  // the quit never arrived
  };

  int status = -1;
  try {
    status = app::playWindowed(options);
  } catch (const engine::NoDisplayError& e) {
    GTEST_SKIP() << "SDL's offscreen driver cannot make a GLES 3 context here: " << e.what();
  }
  EXPECT_EQ(status, 0);
  // The quit is read in the next frame's input step; that frame finishes, and play ends.
  EXPECT_EQ(frames, 4);
  EXPECT_TRUE(drewBackground);
  EXPECT_TRUE(drewBox);
  EXPECT_EQ(selectorField, DeviceType::Mobile);
  EXPECT_EQ(First_Person_Controller_Manager::Get_CurrentDeviceType(), DeviceType::Mobile);
}

TEST(Play, EscapeOpensThePauseMenuOverTheGameAndItsQuitEndsPlay) {
  NoDisplayEnv none;
  ScopedEnv offscreen("SDL_VIDEODRIVER", "offscreen");
  keepGlDriverLoaded();
  const fs::path dir = test::tempDir("umbral-play-menu");
  auto key = [](SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
  };
  int frames = 0;
  engine::Rgba before{}, open{};
  bool panelShown = false;
  app::PlayOptions options;
  options.scene = writeTinyScene(dir);
  options.assetRoot = dir;
  options.settingsFile = dir / "settings.json";
  // Recorded, with each frame's game time as a trace writes it.
  options.record = dir / "play.json";
  std::vector<std::string> playedTimes;
  options.afterFrame = [&](engine::Engine& engine, engine::Subsystems& systems) {
    ++frames;
    playedTimes.push_back(engine::Json(engine.time().time()).dump());
    auto centre = [&] {
      const engine::PixelImage picture = systems.renderer()->readPixels();
      return picture.at(picture.width / 2, picture.height / 2);
    };
    if (frames == 2) {
      before = centre();
      key(SDL_SCANCODE_ESCAPE, true);
    }
    if (frames == 3) key(SDL_SCANCODE_ESCAPE, false);
    if (frames == 4) {
      open = centre();
      const engine::GameObject* panel = engine.scene()->findByPath("PauseMenu/Panel");
      panelShown = panel && panel->activeSelf() && engine.paused();
      key(SDL_SCANCODE_UP, true);  // from Resume round to Quit
    }
    if (frames == 5) key(SDL_SCANCODE_UP, false);
    if (frames == 6) key(SDL_SCANCODE_RETURN, true);
    if (frames > 50) std::abort();  // Quit never ended play
  };
  int status = -1;
  try {
    status = app::playWindowed(options);
  } catch (const engine::NoDisplayError& e) {
    GTEST_SKIP() << "SDL's offscreen driver cannot make a GLES 3 context here: " << e.what();
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(frames, 7) << "Quit is chosen in frame 7 and play ends before the next";
  EXPECT_TRUE(panelShown);
  EXPECT_GT(before.r, 0.4f) << "the box in the middle";
  EXPECT_LT(open.r, before.r * 0.5f) << "the menu's dark panel over it";
  EXPECT_FALSE(fs::exists(dir / "settings.json")) << "nothing changed, nothing written";

  // The program replays the recording headless, frame for frame at the same times.
  const test::Outcome replayed =
      test::runUmbral("run " + options.scene.string() + " --assets " + dir.string() + " --input " +
                      options.record->string());
  ASSERT_EQ(replayed.status, 0) << replayed.errors;
  std::vector<std::string> replayedTimes;
  for (const engine::Json& line : test::lines(replayed.trace))
    if (line["frame"] != 0) replayedTimes.push_back(line["time"].dump());
  EXPECT_EQ(replayedTimes, playedTimes);
  const std::string recording = test::slurp(*options.record);
  EXPECT_NE(recording.find("{\"frame\":3,\"keyDown\":\"Escape\"}"), std::string::npos) << recording;
}

TEST(Play, ARefusedSceneEndsWithStatusOne) {
  NoDisplayEnv none;
  ScopedEnv offscreen("SDL_VIDEODRIVER", "offscreen");
  keepGlDriverLoaded();
  const fs::path dir = test::tempDir("umbral-play-test");
  std::ofstream(dir / "broken.json")
      << R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})";
  app::PlayOptions options;
  options.scene = dir / "broken.json";
  options.settingsFile = dir / "settings.json";
  options.afterFrame = [](engine::Engine&, engine::Subsystems&) { FAIL() << "played"; };
  try {
    testing::internal::CaptureStderr();
    const int status = app::playWindowed(options);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(errors.find("NoSuchType"), std::string::npos) << errors;
  } catch (const engine::NoDisplayError& e) {
    testing::internal::GetCapturedStderr();
    GTEST_SKIP() << e.what();
  }
}

TEST(Play, DefaultsFollowTheAssetRoot) {
  // Started where the demo lies in ./assets, that one; elsewhere, the source tree's.
  const fs::path here = fs::current_path();
  const fs::path tree = test::tempDir("umbral-play-cwd");
  fs::create_directories(tree / "assets" / "scenes");
  std::ofstream(tree / "assets" / "scenes" / "demo.json") << "{}";
  fs::current_path(tree);
  EXPECT_EQ(app::playScene({}), fs::path("assets/scenes/demo.json"));
  fs::current_path(tree / "assets");
  EXPECT_EQ(app::playScene({}), fs::path(UMBRAL_SOURCE_DIR) / "assets" / "scenes" / "demo.json");
  fs::current_path(here);
  EXPECT_EQ(app::playScene({.assetRoot = fs::path("/data/a")}),
            fs::path("/data/a/scenes/demo.json"));
  EXPECT_EQ(app::playScene({.scene = "x/y.json"}), fs::path("x/y.json"));
  const fs::path dir = test::tempDir("umbral-play-test") / "assets" / "scenes";
  fs::create_directories(dir);
  EXPECT_EQ(app::playAssetRoot({.scene = dir / "s.json"}), dir.parent_path());
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Without a display; in `cwd` when given.
Outcome runUmbral(const std::string& arguments, const fs::path& cwd = {}) {
  const fs::path dir = test::tempDir("umbral-play-test");
  const fs::path out = dir / "play.out";
  const fs::path err = dir / "play.err";
  const std::string command = (cwd.empty() ? "" : "cd '" + cwd.string() + "' && ") +
                              "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                              std::string(UMBRAL_EXE) + " " + arguments + " >" + out.string() +
                              " 2>" + err.string() + " </dev/null";
  const int raw = std::system(command.c_str());
  auto slurp = [](const fs::path& p) {
    std::stringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
  };
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

TEST(Play, WithoutADisplayTheExecutableSaysSoAndPlaysTheSceneOrTheTourHeadless) {
  // An empty asset folder, so that whatever the tour does it ends at once.
  const fs::path empty = test::tempDir("umbral-play-test") / "no-assets";
  fs::create_directories(empty);
  const Outcome o = runUmbral("play --assets " + empty.string());
  const std::string firstLine = o.out.substr(0, o.out.find('\n'));
  EXPECT_EQ(firstLine,
            "umbral play: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); playing the "
            "demo tour headless");

  // A scene named is the scene played, headless, never the demo instead.
  const fs::path dir = test::tempDir("umbral-play-scene");
  std::ofstream(dir / "box.json") << R"({"objects": [
      {"name": "Eye", "components": [{"type": "Camera"}]},
      {"name": "Box", "position": [0, 0, 5], "components": [{"type": "MeshRenderer"}]}]})";
  const Outcome scene = runUmbral("play box.json --assets .", dir);
  EXPECT_EQ(scene.status, 0) << scene.out << scene.err;
  EXPECT_EQ(scene.out.substr(0, scene.out.find('\n')),
            "umbral play: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); playing "
            "box.json headless");
  std::ifstream trace(dir / "out" / "box-trace.jsonl");
  int frames = 0;
  for (std::string line; std::getline(trace, line);)
    ++frames;
  EXPECT_EQ(frames, 601) << "10 s of play at 60 frames a second, and the scene as loaded";
  EXPECT_NE(scene.out.find("\nSummary\n"), std::string::npos) << scene.out;
  EXPECT_EQ(scene.out.find("travelled"), std::string::npos) << "no player, no player's figures";

  std::ofstream(dir / "broken.json") << R"({"objects": [{"name": 3}]})";
  const Outcome broken = runUmbral("play broken.json --assets .", dir);
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.out.find("Summary"), std::string::npos) << broken.out;
  EXPECT_FALSE(fs::exists(dir / "out" / "broken-trace.jsonl"));

  const Outcome bad = runUmbral("play --device Tablet");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--device Tablet: the configuration is Mobile or PC"), std::string::npos)
      << bad.err;
}

}  // namespace
