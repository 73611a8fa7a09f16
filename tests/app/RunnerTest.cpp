// The headless runner and the `umbral` executable: the example scenes, repeatable traces,
// exit statuses, and every registered component type present in both programs.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/loop/Engine.h"
#include "engine/reflection/Registration.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/HeadlessRun.h"
#include "support/Runs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

const fs::path kSource = UMBRAL_SOURCE_DIR;
const fs::path kScenes = kSource / "assets" / "scenes";

using test::lines;
using test::Outcome;
using test::runInProcess;
using test::runUmbral;

// Shared by several tests. The executable's test spells out the same length and watches on its
// command line and compares the bytes, so a change here, even in the order of the watches, must be
// made there too.
engine::RunOptions falling() {
  engine::RunOptions o;
  o.scene = kScenes / "falling.json";
  o.input = kScenes / "falling-input.json";
  o.seconds = 2.0;
  o.watches = {"Ball.position", "Ball:Faller.velocity", "Turntable.localEulerAngles",
               "Systems:ScriptManager.ScriptEnabledGlobal"};
  return o;
}

TEST(Runner, TheTraceOfTheFallingSceneRepeatsExactlyAndShowsWhatHappened) {
  // Both runs share this process, so state left behind by the first would show as a difference in
  // the second.
  const Outcome first = runInProcess(falling());
  const Outcome second = runInProcess(falling());
  ASSERT_EQ(first.status, 0) << first.errors;
  EXPECT_EQ(first.trace, second.trace) << "a fixed step and a fixed seed repeat the run";

  const std::vector<Json> trace = lines(first.trace);
  ASSERT_EQ(trace.size(), 121u) << "frame 0 (as loaded), then 120 frames of 1/60 s";
  EXPECT_EQ(trace[0]["frame"], 0);
  EXPECT_EQ(trace[0]["values"]["Ball.position"], Json::parse("[0, 5, 0]"));
  EXPECT_EQ(trace[0]["values"]["Systems:ScriptManager.ScriptEnabledGlobal"], false);
  EXPECT_EQ(trace[1]["values"]["Systems:ScriptManager.ScriptEnabledGlobal"], true);
  EXPECT_EQ(trace[120]["frame"], 120);
  EXPECT_DOUBLE_EQ(trace[120]["time"].get<double>(), 2.0);
  for (const Json& line : trace) {
    EXPECT_TRUE(line["sounds"].is_array());
    EXPECT_GE(line["values"]["Ball.position"][1].get<double>(), 0.5) << "never below the floor";
  }
  // Frame by frame, what a player would see: the key press, the bounce, the launch.
  auto logAt = [&](int frame) { return trace[static_cast<size_t>(frame)]["log"]; };
  // The whole array is compared, so this frame must log exactly one entry. The checks after it
  // look at the first entry and allow more.
  EXPECT_EQ(logAt(15), Json::parse(R"([{"level": "info", "text": "InputProbe: W down"}])"));
  EXPECT_EQ(logAt(30)[0]["text"], "InputProbe: W up");
  EXPECT_EQ(logAt(40)[0]["text"], "InputProbe: finger 0 down at (200, 300)");
  EXPECT_EQ(logAt(50)[0]["text"], "InputProbe: finger 0 up");
  EXPECT_EQ(logAt(90)[0]["text"], "Faller: 'Ball' launched at 6.00 m/s");
  // Launched at the input step, then one frame of gravity in the same frame's update.
  EXPECT_NEAR(trace[90]["values"]["Ball:Faller.velocity"][1].get<double>(), 6 - 9.81 / 60, 1e-5);
  // Finding the prefix at position 0 with rfind is a "starts with" test, and each match adds 1.
  // The rest of the text is left open, so the number of bounces may change with tuning as long as
  // there is one.
  int bounces = 0;
  for (const Json& line : trace)
    for (const Json& entry : line["log"])
      bounces += entry["text"].get<std::string>().rfind("Faller: 'Ball' bounced", 0) == 0;
  EXPECT_GE(bounces, 1);
  // 30 deg/s for 29 frames, then 90 deg/s (set at frame 30) for 91 frames, from 45 deg.
  EXPECT_NEAR(trace[120]["values"]["Turntable.localEulerAngles"][1].get<double>(),
              45.0 + 29 * 0.5 + 91 * 1.5, 1e-3);
}

TEST(Runner, ProgressIsReportedApartFromTheTraceAndChangesNothingInIt) {
  engine::RunOptions o = falling();
  std::vector<engine::RunProgress> reports;
  o.progressInterval = 0;  // after every frame
  // The reports are collected by reference, and the vector outlives the run.
  o.progress = [&](const engine::RunProgress& p) { reports.push_back(p); };
  const Outcome reported = runInProcess(o);
  EXPECT_EQ(reported.trace, runInProcess(falling()).trace);
  // One fewer than the trace's 121 lines: the loaded state gets a line but no report.
  ASSERT_EQ(reports.size(), 120u);
  EXPECT_EQ(reports.back().frame, 120);
  EXPECT_DOUBLE_EQ(reports.back().seconds, 2.0);
  // The run was bounded by seconds, so the report carries a length and leaves the frame count
  // empty.
  EXPECT_EQ(reports.back().length, std::optional<double>(2.0));
  EXPECT_EQ(reports.back().frames, std::nullopt);
  // With a length and no frame count, the share is taken from time: 1.0 s of 2.0 s is 50%. The
  // speed is 60 frames over 0.5 s of wall time, 120 frames/s.
  engine::RunProgress half{.frame = 60, .seconds = 1.0, .length = 2.0, .wall = 0.5};
  EXPECT_EQ(engine::describeProgress(half),
            "frame 60, 1.0 s of 2.0 s (50%) of play, 0.5 s of wall time, 120 frames/s");
  // Now the frame count is set and the length is empty, so the share comes from frames: 60 of 120,
  // again 50%.
  half.frames = 120;
  half.length.reset();
  EXPECT_EQ(engine::describeProgress(half),
            "frame 60 of 120 (50%), 1.0 s of play, 0.5 s of wall time, 120 frames/s");
}

TEST(Runner, WatchPathsReadTheResultsOfOperationsWithoutArgumentsButNeverSetThem) {
  engine::RunOptions o;
  o.scene = kScenes / "player-rig.json";
  o.input = kScenes / "player-rig-input.json";
  o.seconds = 1.0;
  // The parentheses in the second path ask for an operation's result; the first path reads without
  // them.
  o.watches = {"Player:PlayerController.IsGrounded", "Player:PlayerController.GetMovementValue()"};
  const Outcome run = runInProcess(o);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<Json> trace = lines(run.trace);
  // The last line of the trace, when the input has had half a second to take effect.
  const Json& late = trace.back()["values"];
  EXPECT_EQ(late["Player:PlayerController.IsGrounded"], true) << "standing on the floor";
  // The joystick is held forward from 0.5 s on.
  EXPECT_GT(late["Player:PlayerController.GetMovementValue()"][1].get<double>(), 0.5);

  const fs::path dir = test::tempDir("umbral-runner-readings");
  std::ofstream(dir / "set.json")
      << R"({"events": [{"time": 0.5, "set": "Player:PlayerController.IsGrounded", "value": false}]})";
  // The scene and watches stay as in the run that succeeded, so the refusal can come from nothing
  // but this script.
  o.input = dir / "set.json";
  const Outcome refused = runInProcess(o);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("is what an operation gives; it can be read but not set"),
            std::string::npos)
      << refused.errors;
}

TEST(Runner, TheRelaySceneCopiesItsTemplateFromAnAnimationEvent) {
  engine::RunOptions o;
  o.scene = kScenes / "relay.json";
  o.input = kScenes / "relay-input.json";
  o.frames = 60;
  // Spawned counts the copies, the wheel's speed shows a change by frame 30, and the template's
  // own state is watched beside them.
  o.watches = {"Water:Spawner.spawned", "Wheel:Spinner.degreesPerSecond",
               "Templates/Foam.activeInHierarchy"};
  const Outcome run = runInProcess(o);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<Json> trace = lines(run.trace);
  ASSERT_EQ(trace.size(), 61u);
  // Frames 14 and 15 together pin the copy to one exact frame; a copy made a frame early or late
  // fails one of the two checks.
  EXPECT_EQ(trace[14]["values"]["Water:Spawner.spawned"], 0);
  EXPECT_EQ(trace[15]["values"]["Water:Spawner.spawned"], 1);
  EXPECT_EQ(trace[15]["log"][0]["text"], "Spawner: made copy 1 of 'Foam' at y 1.50");
  EXPECT_EQ(trace[30]["values"]["Wheel:Spinner.degreesPerSecond"], 360.0);
  // The second copy comes 30 frames after the first, and its height tells it apart from the first.
  EXPECT_EQ(trace[45]["log"][0]["text"], "Spawner: made copy 2 of 'Foam' at y 3.00");
  // Copies were made from the template, yet the template itself must still be inactive at the end.
  EXPECT_EQ(trace[60]["values"]["Templates/Foam.activeInHierarchy"], false);
}

TEST(Runner, TheExecutableWritesTheSameTraceAndExitsNonZeroOnBadData) {
  const fs::path dir = test::tempDir("umbral-runner-test");
  std::ofstream(dir / "bad-scene.json") << R"({"objects": [{"name": "A", "layer": "Lava"}]})";
  std::ofstream(dir / "bad-script.json") << R"({"events": [{"frame": 1, "keyDown": "Wq"}]})";
  const std::string scene = (kScenes / "falling.json").string();
  const std::string input = (kScenes / "falling-input.json").string();

  const fs::path traceFile = dir / "trace.jsonl";
  // The watches repeat those of falling() in the same order, because the file is compared byte for
  // byte with the trace of that run.
  const Outcome good = runUmbral("run " + scene + " --input " + input +
                                 " --seconds 2 --watch Ball.position --watch "
                                 "Ball:Faller.velocity --watch Turntable.localEulerAngles "
                                 "--watch Systems:ScriptManager.ScriptEnabledGlobal --trace " +
                                 traceFile.string());
  ASSERT_EQ(good.status, 0) << good.errors;
  std::ifstream written(traceFile);
  std::stringstream text;
  text << written.rdbuf();
  EXPECT_EQ(text.str(), runInProcess(falling()).trace) << "the program and the library agree";

  // Status 1 stands for data that is refused, such as a scene, a script or a watch path; status 2
  // for a command line that is wrong in itself.
  struct Case {
    std::string arguments;
    int status;
    std::string error;
  };
  // The texts are fragments looked for in the error output. For data they include the file's name
  // and the place in it, so losing either from the message fails the case.
  const Case cases[] = {
      {"run " + (dir / "bad-scene.json").string(), 1,
       "bad-scene.json: /objects/0/layer: A: 'Lava' is not a layer name"},
      {"run " + scene + " --input " + (dir / "bad-script.json").string(), 1,
       "bad-script.json: /events/0/keyDown (line 1): 'Wq' is not a key name"},
      {"run " + scene + " --watch Ball.speed", 1, "bad watch path 'Ball.speed'"},
      {"run " + (dir / "missing.json").string(), 1, "cannot be opened"},
      {"run " + scene + " --frames 2 --seconds 1", 2, "not both"},
      {"run", 2, "no scene file given"},
      {"run " + scene + " --dt 0", 2, "--dt 0: the step must be a number greater than 0 s"},
      {"run " + scene + " --ad-fail-rate 1.5", 2, "--ad-fail-rate 1.5: the share of failed"},
      {"run " + scene + " --ad-latency -1", 2, "--ad-latency -1: the load time must be"},
      {"run " + scene + " --frames", 2, "--frames needs a value: the frame count must be"},
      {"run " + scene + " --fast", 2, "bad argument '--fast'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome bad = runUmbral(c.arguments);
    EXPECT_EQ(bad.status, c.status);
    EXPECT_NE(bad.errors.find(c.error), std::string::npos) << bad.errors;
    // The status 2 cases are checked by status and message alone; what they print to the output is
    // left open.
    if (c.status == 1) {
      EXPECT_EQ(bad.trace, "") << "nothing runs after a refusal";
    }
  }
}

TEST(Runner, TheAdNetworksSettingsComeFromTheCommandLine) {
  const fs::path dir = test::tempDir("umbral-runner-ads");
  const fs::path scene = dir / "ads.json";
  std::ofstream(scene) << R"({"objects": [{"name": "Ads",
      "components": [{"type": "Admob_Interstitial_Ads"}]}]})";
  // Gives the time of the first log entry that starts with the given text, or -1 when there is
  // none. Both checks below ask for a time above zero or more, so a missing entry fails them.
  auto logged = [](const std::string& trace, const std::string& start) {
    for (const Json& frame : lines(trace))
      for (const Json& line : frame["log"])
        if (line["text"].get<std::string>().rfind(start, 0) == 0)
          return frame["time"].get<double>();
    return -1.0;
  };
  // A rate of 1 makes every load fail, so the outcome does not hang on chance.
  const Outcome failing = runUmbral("run " + scene.string() + " --ad-fail-rate 1 --seconds 1");
  ASSERT_EQ(failing.status, 0) << failing.errors;
  EXPECT_GT(logged(failing.trace, "interstitial ad failed to load an ad"), 0.0);
  // Three seconds of play leave a second to spare after the two-second load.
  const Outcome slow = runUmbral("run " + scene.string() + " --ad-latency 2 --seconds 3");
  ASSERT_EQ(slow.status, 0) << slow.errors;
  EXPECT_GT(logged(slow.trace, "Interstitial ad loaded"), 2.0) << "after its two seconds";
}

TEST(Runner, TheTraceListsEachSoundInTheFrameItStarted) {
  const fs::path dir = test::tempDir("umbral-runner-test");
  // The speaker is a child, so its sound must be listed under the path "Stage/Speaker". The button
  // gives neither volume nor playOnAwake: it has to stay silent until it is called, and then play
  // at 1.0.
  std::ofstream(dir / "sounds.json") << R"({"objects": [
      {"name": "Stage", "children": [{"name": "Speaker", "components": [{"type": "AudioSource",
          "fields": {"clip": "sounds/splash_chime.wav", "volume": 0.5, "playOnAwake": true}}]}]},
      {"name": "Button", "components": [{"type": "AudioSource",
          "fields": {"clip": "sounds/jump_01.wav"}}]}]})";
  std::ofstream(dir / "sounds-input.json")
      << R"({"events": [{"frame": 30, "call": "Button:AudioSource.Play"}]})";
  engine::RunOptions o;
  o.scene = dir / "sounds.json";
  o.input = dir / "sounds-input.json";
  // The scene lies in a temporary folder, away from the clips, so the asset folder must be named.
  o.assetRoot = kSource / "assets";
  o.frames = 40;
  const Outcome run = runInProcess(o);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<Json> trace = lines(run.trace);
  ASSERT_EQ(trace.size(), 41u);
  // Frames 0 and 30 must list exactly one sound each and the others an empty array. A sound that
  // goes on playing must not be listed again.
  for (const Json& line : trace) {
    const int frame = line["frame"];
    SCOPED_TRACE(frame);
    if (frame == 0)
      EXPECT_EQ(line["sounds"], Json::parse(R"([{"source": "Stage/Speaker",
          "clip": "sounds/splash_chime.wav", "volume": 0.5}])"))
          << "played on awake, as the scene loaded";
    else if (frame == 30)
      EXPECT_EQ(line["sounds"], Json::parse(R"([{"source": "Button", "clip": "sounds/jump_01.wav",
          "volume": 1.0}])"));
    else
      EXPECT_EQ(line["sounds"], Json::array());
  }
}

TEST(Runner, AFallingBodyTracesTheSameBytesInEveryRun) {
  engine::RunOptions o;
  o.scene = kScenes / "falling-box.json";
  o.seconds = 3.0;
  o.watches = {"Crate.position", "Crate.eulerAngles"};
  // Run twice in this process and then once in a new one: the first pair catches state carried
  // over between runs, the last catches results that depend on the process.
  const Outcome first = runInProcess(o);
  const Outcome second = runInProcess(o);
  ASSERT_EQ(first.status, 0) << first.errors;
  EXPECT_EQ(first.trace, second.trace);
  const Outcome program = runUmbral(
      "run " + o.scene.string() + " --seconds 3 --watch Crate.position --watch Crate.eulerAngles");
  ASSERT_EQ(program.status, 0) << program.errors;
  EXPECT_EQ(program.trace, first.trace) << "a new process repeats it too";

  const std::vector<Json> trace = lines(first.trace);
  // The default step is 1/60 s, so 3 s are 180 frames, plus the loaded state.
  ASSERT_EQ(trace.size(), 181u);
  EXPECT_LT(trace[30]["values"]["Crate.position"][1].get<double>(), 4.0) << "it falls";
  // The resting height is 0.5, so this allows the box to sink 0.05 into the floor on impact but no
  // deeper.
  for (const Json& line : trace)
    EXPECT_GT(line["values"]["Crate.position"][1].get<double>(), 0.45) << "never through the floor";
  // At rest on a face: its centre half its edge above the floor's top, level again.
  const Json& last = trace.back()["values"];
  EXPECT_NEAR(last["Crate.position"][1].get<double>(), 0.5, 1e-3);
  // The remainder is the signed distance to the nearest multiple of 90: 89.8 gives -0.2 and 359.9
  // gives -0.1. The box may therefore rest on any face, and the wrap at 360 does no harm. The turn
  // about the vertical is not checked, since it leaves the box level.
  EXPECT_NEAR(std::remainder(last["Crate.eulerAngles"][0].get<double>(), 90.0), 0.0, 0.5);
  EXPECT_NEAR(std::remainder(last["Crate.eulerAngles"][2].get<double>(), 90.0), 0.0, 0.5);
}

// Width and height from a PNG file's header, or (0, 0) when it is not a PNG.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type, then
  // 4 each of width and height.
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // A file that is missing or shorter than 24 bytes leaves the stream failed, and is treated like
  // one with another signature.
  if (!in || !std::equal(signature, signature + 8, head)) return {0, 0};
  auto big = [&](int at) {
    // PNG stores numbers with the highest byte first: 00 00 01 40 is 1 * 256 + 64 = 320. Each byte
    // is widened to 32 unsigned bits before the shift, because as a plain int a high byte of 0x80
    // or more would not fit.
    return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 | uint32_t{head[at + 2]} << 8 |
           uint32_t{head[at + 3]};
  };
  return {big(16), big(20)};
}

TEST(Runner, ScreenshotsArePicturesOfTheirMomentAndMissedOnesAreReported) {
  const fs::path dir = test::tempDir("umbral-runner-shots");
  // A red box straight ahead of a camera, on a blue sky.
  std::ofstream(dir / "box.json") << R"({"objects": [
      {"name": "Eye", "components": [{"type": "Camera",
          "fields": {"backgroundColor": [0, 0, 1, 1]}}]},
      {"name": "Box", "position": [0, 0, 5], "components": [
          {"type": "MeshRenderer", "fields": {"color": [1, 0, 0, 1]}}]}]})";
  engine::RunOptions o;
  o.scene = dir / "box.json";
  o.seconds = 1.0;
  o.renderWidth = 320;
  o.renderHeight = 180;
  // The moments are given out of order, the folder "later" is not made here, and the third moment
  // lies past the one-second run.
  o.screenshots = {{0.5, dir / "later" / "half.png"},
                   {0.0, dir / "first.png"},
                   {2.0, dir / "after-the-end.png"}};
  // Filled in by the callback during the run and checked after it, so they have to outlive the
  // run.
  engine::Rgba centre{}, corner{};
  o.afterFrame = [&](engine::Engine&) {
    // Without a current renderer there is nothing to read and the colours keep their last values.
    // Each reading replaces the one before, so the checks see the last.
    if (engine::Renderer* r = engine::Renderer::current()) {
      const engine::PixelImage image = r->readPixels();
      centre = image.at(160, 90);
      corner = image.at(2, 2);
    }
  };
  const Outcome run = runInProcess(o);
  // A machine without a headless graphics context cannot take pictures. This has to come before
  // the status check, or the test would fail there instead of being skipped.
  if (run.errors.find("No headless GL") != std::string::npos) GTEST_SKIP() << run.errors;

  EXPECT_EQ(run.status, 1) << "a screenshot after the end is a failure, reported";
  EXPECT_NE(run.errors.find("after-the-end.png not taken"), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(dir / "after-the-end.png"));
  for (const fs::path& file : {dir / "first.png", dir / "later" / "half.png"}) {
    SCOPED_TRACE(file.string());
    // The size must be the one asked for in the options, and a file that is no PNG gives 0 by 0
    // and fails here.
    EXPECT_EQ(pngSize(file), (std::pair<uint32_t, uint32_t>{320, 180}));
    EXPECT_NE(run.errors.find("screenshot " + file.string() + " at "), std::string::npos);
  }
  // The box is lit, so its red depends on shading and gets a loose bound; the sky is the plain
  // background colour and must match exactly.
  EXPECT_GT(centre.r, 0.3f) << "the lit box is in the middle of the picture";
  EXPECT_EQ(corner.b, 1.0f) << "the sky around it";
  EXPECT_EQ(lines(run.trace).size(), 61u) << "the whole run, not cut short by the missed shot";
  // Only the pictured frames are drawn, and the game does not notice: the trace is the same.
  EXPECT_NE(run.errors.find("rendered 2 of 60 frames for the screenshots"), std::string::npos)
      << run.errors;
  // With no screenshots and no callback, the second run differs from the first in the pictures
  // alone, so the traces can be compared.
  o.screenshots.clear();
  o.afterFrame = nullptr;
  EXPECT_EQ(runInProcess(o).trace, run.trace);

  // "soon" is not a number of seconds, so the argument is refused as a wrong command line, with
  // status 2.
  const Outcome bad = runUmbral("run " + o.scene.string() + " --screenshot soon:x.png");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.errors.find("a screenshot is T:FILE"), std::string::npos) << bad.errors;
}

// The name of every registerComponent<...>("Name", ...) in `text`.
void registrationsIn(const std::string& text, std::set<std::string>& names) {
  const std::string call = "registerComponent<";
  // The search goes on one character past the last match, so a match that is skipped below cannot
  // be found again and loop for ever.
  for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
    size_t i = at + call.size();
    // Starts inside the first bracket at depth 1 and stops one past its partner. For "<A<B>>(" the
    // depth goes 1, 2, 1, 0 and i lands on the "(", where a plain search for ">" would stop too
    // early.
    for (int depth = 1; i < text.size() && depth > 0; ++i)
      depth += text[i] == '<' ? 1 : (text[i] == '>' ? -1 : 0);
    // The cast matters: isspace is undefined for a negative char, which a byte outside ASCII can
    // be.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
      ++i;
    // A mention that is not a call is skipped, and so is a call whose first argument is not a
    // string literal, such as the template's own definition.
    if (i + 1 >= text.size() || text[i] != '(') continue;
    i = text.find_first_not_of(" \t\r\n", i + 1);
    if (i == std::string::npos || text[i] != '"') continue;
    // The name runs to the next quote; escapes are not interpreted. The set merges a name that is
    // registered in several places.
    const size_t end = text.find('"', i + 1);
    if (end != std::string::npos) names.insert(text.substr(i + 1, end - i - 1));
  }
}

// Every registerComponent in the sources of the programs.
std::set<std::string> registeredInSources() {
  std::set<std::string> names;
  // A new source folder has to be added to this list, or types registered in it go unchecked.
  for (const char* folder : {"engine", "shell", "player", "camera", "feedback", "world", "controls",
                             "ads", "util", "app"}) {
    // Iterating over a folder that does not exist would throw.
    if (!fs::exists(kSource / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
      // Registrations in headers are not collected.
      if (entry.path().extension() != ".cpp") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      registrationsIn(text.str(), names);
    }
  }
  return names;
}

TEST(Registrations, EveryTypeRegisteredInTheSourcesIsInTheTestsAndInUmbral) {
  const std::set<std::string> expected = registeredInSources();
  // If the scan found nothing, the loop at the end would pass without checking a thing. Three
  // known names show that it works.
  ASSERT_TRUE(expected.count("ScriptManager") && expected.count("AnimationEvent") &&
              expected.count("Camera"))
      << "the source scan finds the registrations";
  // The message after << is evaluated when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(engine::typeRegistry().problems().empty())
      << engine::typeRegistry().problems().front();

  // This command prints the type names one to a line, and they are read back into a set below.
  const Outcome listed = runUmbral("types");
  ASSERT_EQ(listed.status, 0) << listed.errors;
  std::set<std::string> inUmbral;
  std::istringstream in(listed.trace);
  for (std::string line; std::getline(in, line);)
    inUmbral.insert(line);
  // Both programs are measured against the sources and not against each other, so a type missing
  // from both still shows.
  for (const std::string& name : expected) {
    EXPECT_NE(engine::typeRegistry().find(name), nullptr) << name << " is missing from the tests";
    EXPECT_TRUE(inUmbral.count(name)) << name << " is missing from umbral";
  }
}

}  // namespace
