// Recorded plays: a play driven as `umbral play` drives it, with its input from a stand-in for the
// window, replays through the runner to the same trace; recordings of another format, or broken
// ones, are refused by name.

#include "app/Recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "engine/loop/Engine.h"
#include "engine/runtime/Subsystems.h"
#include "support/Runs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::InputEvent;
using engine::Json;
using engine::Key;
using DeviceType = First_Person_Controller_Manager::DeviceType;

const fs::path kAssets = fs::path(UMBRAL_SOURCE_DIR) / "assets";
const fs::path kScene = kAssets / "scenes" / "player-rig.json";
const std::vector<std::string> kWatches = {
    "Player.position", "Player/CameraHolder.localEulerAngles", "Player:PlayerController.IsGrounded",
    "Player/CameraHolder:MouseLook.sensitivityX"};

// Stands in for the window: raw events at their frames, and what a window does to the input's
// devices, screen and cursor while its events are pumped.
class StandInWindow final : public engine::InputSource {
 public:
  void pump(engine::Input& input, const engine::Time& time) override {
    if (const auto it = changes.find(time.frameCount()); it != changes.end()) it->second(input);
    events.pump(input, time);
  }
  engine::ScriptedInput events;
  std::map<int64_t, std::function<void(engine::Input&)>> changes;
};

struct Recorded {
  std::string trace;
  std::string recording;
};

// A play as PlaySession runs it, without its window: the game between frames, the frame on the
// real clock with the step measured, the recorder told when the frame is done; plus the trace a
// run would write of it. `resizeAt`: the window is resized between frames, as the renderer does.
Recorded playAndRecord(const std::vector<double>& steps, StandInWindow& window, int64_t resizeAt) {
  std::ostringstream trace;
  auto assets = std::make_shared<engine::AssetDatabase>(kAssets);
  engine::TraceLines lines(assets);
  engine::Engine engine;
  const engine::ads::AdsSettings ads{.lockstep = true};
  engine::Subsystems systems(engine,
                             {.audio = {.backend = engine::AudioBackend::Loopback}, .ads = ads});
  engine.addInputSource(window);
  app::PlaySettings settings;
  settings.lookVertical = 0.7f;
  settings.invertVertical = true;
  {
    app::PlayRecorder recorder(engine,
                               {.device = DeviceType::PC, .settings = settings, .ads = ads});
    app::PlayGame game(
        engine, systems,
        {.scene = kScene, .assetRoot = kAssets, .device = DeviceType::PC, .player = settings});
    recorder.betweenFrames();
    std::vector<engine::ValuePath> watches;
    for (const std::string& w : kWatches)
      watches.push_back(engine::ValuePath::parse(w, *engine.scene()));
    lines.watch(std::move(watches));
    lines.write(engine, trace);
    for (const double step : steps) {
      if (!game.beforeFrame()) break;
      if (engine.time().frameCount() + 1 == resizeAt) engine.input().setScreenSize(1000, 600);
      engine.frame(step);
      recorder.betweenFrames();
      lines.write(engine, trace);
    }
    engine.removeInputSource(window);
    return {trace.str(), recorder.text()};
  }
}

engine::RunOptions replay(const fs::path& recording) {
  engine::RunOptions o;
  o.scene = kScene;
  o.input = recording;
  o.watches = kWatches;
  o.recordedGame = app::recordedGame;
  return o;
}

TEST(Recording, ARecordedPlayReplaysToTheSameTraceByteForByte) {
  // Irregular steps: a first frame of 0 s, jitter, a hitch and one beyond the longest frame.
  std::vector<double> steps{0.0};
  for (int i = 1; i < 140; ++i)
    steps.push_back(i == 60 ? 0.4 : i == 90 ? 0.1 : (1.0 + 0.45 * std::sin(i * 1.7)) / 60.0);
  StandInWindow window;
  auto& in = window.events;
  in.holdKey(Key::W, 3, 100);
  for (int f = 5; f < 40; ++f)
    in.addAtFrame(f, InputEvent::mouseMoved({3.7f - 0.31f * f, 1.3f + 0.05f * f}));
  // The menu: open, down to the horizontal sensitivity, up a step, close.
  in.tapKey(Key::Escape, 20);
  in.tapKey(Key::DownArrow, 23);
  in.tapKey(Key::RightArrow, 25);
  in.tapKey(Key::RightArrow, 26);
  in.tapKey(Key::Escape, 28);
  in.clickMouseButton(0, 45);
  in.addAtFrame(50, InputEvent::setAxisOverride("Horizontal", 0.8f));
  in.addAtFrame(70, InputEvent::clearAxisOverride("Horizontal"));
  in.tapKey(Key::Space, 110);
  window.changes[35] = [](engine::Input& i) {  // a click on the window locks the cursor
    i.setCursorLock(engine::CursorLock::Locked);
    i.setCursorVisible(false);
  };
  window.changes[80] = [](engine::Input& i) { i.setTouchSupported(true); };
  const Recorded play = playAndRecord(steps, window, 65);

  // The play did what it was asked: time stood still in the menu, the sensitivity rose, the
  // player walked; the recording is one event a line.
  const std::vector<Json> trace = test::lines(play.trace);
  ASSERT_EQ(trace.size(), steps.size() + 1);
  EXPECT_EQ(trace[24]["time"], trace[27]["time"]) << "paused in the menu";
  EXPECT_GT(trace[130]["values"]["Player/CameraHolder:MouseLook.sensitivityX"].get<double>(),
            trace[10]["values"]["Player/CameraHolder:MouseLook.sensitivityX"].get<double>());
  EXPECT_NE(trace[130]["values"]["Player.position"], trace[1]["values"]["Player.position"]);
  EXPECT_NE(play.recording.find("\n  {\"frame\":35,\"cursor\":\"locked\",\"visible\":false}"),
            std::string::npos)
      << play.recording;
  EXPECT_NE(play.recording.find("{\"frame\":65,\"screen\":[1000,600]}"), std::string::npos);

  const fs::path file = test::tempDir("umbral-recording") / "play.json";
  std::ofstream(file) << play.recording;
  const test::Outcome run = test::runInProcess(replay(file));
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.trace, play.trace);
}

TEST(Recording, OtherVersionsAndBrokenRecordingsAreRefusedNamingTheFile) {
  const fs::path dir = test::tempDir("umbral-recording-refused");
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"version": 2, "steps": [0], "events": []})",
       ": /version (line 1): this is a script of format version 2, and this build reads version 1"},
      {"{\"version\": 1,\n \"steps\": [0, 0.016,\n", ": line 3, column 1: malformed JSON"},
      {R"({"version": 1, "steps": [0, -0.5]})", ": /steps/1 (line 1): a frame step is 0 to 3600 s"},
      {R"({"version": 1, "input": {"screen": [0, 720]}})", ": /input/screen/0 (line 1): "},
      {"{\"version\": 1, \"steps\": [0, 0.02],\n \"events\": [\n  {\"frame\": 1, \"keyDown\": "
       "\"W\"},\n  {\"frame\": 2, \"keyDown\": \"Wq\"}\n ]}",
       ": /events/1/keyDown (line 4): 'Wq' is not a key name"},
      {R"({"version": 1, "play": {"configuration": "Console"}})",
       ": /play/configuration (line 1): expects \"Mobile\", \"PC\" or null"},
      {R"({"version": 1, "play": {"settings": {"lookSensitivity": 2}}})",
       ": /play/settings (line 1): the player's settings: it has a key this game does not know"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path file = dir / "broken.json";
    std::ofstream(file) << c.text;
    const test::Outcome run = test::runInProcess(replay(file));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("the input script " + file.string() + c.message), std::string::npos)
        << run.errors;
    EXPECT_TRUE(run.trace.empty());
  }
}

}  // namespace
