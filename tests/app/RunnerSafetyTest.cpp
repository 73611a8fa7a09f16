// The headless runner against careless and hostile input: outputs never written over inputs, a
// refused run that changes no file, only regular files read, runs that always end, and no
// contact with the machine's sound server.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/runtime/HeadlessRun.h"
#include "support/Runs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::runInProcess;
using test::runUmbral;
using test::slurp;

const fs::path kSource = UMBRAL_SOURCE_DIR;
// Built from kSource, so it has to stay below it: constants in one file are initialised in the
// order they are written.
const fs::path kScenes = kSource / "assets" / "scenes";

// The object's name matters: the watches on "A.nothing" and "A.position" below refer to it, so
// renaming it would change which refusal those cases meet.
const char kScene[] = R"({"objects": [{"name": "A"}]})";
// A valid script, so that when the trace is aimed at it the clash of paths is what gets refused,
// not the script's contents.
const char kScript[] = R"({"events": [{"frame": 1, "keyDown": "W"}]})";

// Every file in `dir` with its contents.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
  // Keyed by name, so two snapshots compare equal whatever order the folder is listed in. An entry
  // that is not a regular file counts as "", which keeps a pipe from being opened and waited on. A
  // link is followed, so it stands with the contents of the file it names.
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(dir))
    out[entry.path().filename().string()] = entry.is_regular_file() ? slurp(entry.path()) : "";
  return out;
}

TEST(RunnerSafety, NoOutputIsWrittenOverAnInputAndARefusedRunChangesNoFile) {
  const fs::path dir = test::tempDir("umbral-runner-outputs");
  // The checks compare the whole folder, so it has to start with nothing but the files made below.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The unnamed stream is destroyed at the end of the statement, which closes the file; its text
  // is on disk before the runner reads it.
  std::ofstream(dir / "scene.json") << kScene;
  std::ofstream(dir / "script.json") << kScript;
  std::ofstream(dir / "bad.json") << R"({"objects": [{"name": "A", "layer": "Lava"}]})";
  std::ofstream(dir / "trace.jsonl") << "an earlier trace\n";
  std::ofstream(dir / "shot.png") << "an earlier picture";
  fs::create_symlink(dir / "scene.json", dir / "link-to-scene.json");
  const std::string scene = (dir / "scene.json").string();
  const std::string script = (dir / "script.json").string();
  // Taken after the last input is made, link included. Each refused case below must leave the
  // folder equal to this.
  const auto before = filesIn(dir);

  struct Case {
    std::string arguments;
    std::string error;
  };
  // The first four cases reach an input by its own path, through a symbolic link and through a "."
  // in the path, which operator/ keeps. Comparing paths as text would miss the last two spellings.
  // The screenshot cases do the same for a picture, and for two outputs that share one file.
  const Case cases[] = {
      {scene + " --trace " + scene, "the trace would be written over the scene"},
      {scene + " --input " + script + " --trace " + script,
       "the trace would be written over the input script"},
      {scene + " --trace " + (dir / "link-to-scene.json").string(),
       "the trace would be written over the scene"},
      {scene + " --trace " + (dir / "." / "scene.json").string(),
       "the trace would be written over the scene"},
      {scene + " --screenshot 0:" + scene, "the screenshot at 0 s would be written over the scene"},
      {scene + " --trace " + (dir / "shot.png").string() +
           " --screenshot 0:" + (dir / "shot.png").string(),
       "the screenshot at 0 s and the trace are one file"},
      // Refused for another reason: the existing trace is left as it was.
      {(dir / "bad.json").string() + " --trace " + (dir / "trace.jsonl").string(),
       "'Lava' is not a layer name"},
      {scene + " --watch A.nothing --trace " + (dir / "trace.jsonl").string(), "bad watch path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome run = runUmbral("run " + c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    EXPECT_EQ(filesIn(dir), before) << "every file as it was, and no temporary file left";
  }

  // A pipe (or a device such as /dev/null) is written to, never replaced by a file; a link is
  // followed to the file it names.
  const fs::path pipe = dir / "pipe";
  // Made after the refused cases, because the pipe would otherwise show up as a difference from
  // the first snapshot.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The cat runs in the background as the pipe's reader. Opening a pipe for writing waits until
  // some process opens it for reading, so without the cat the run would hang here.
  const Outcome piped =
      runUmbral("run " + scene + " --frames 2 --trace " + pipe.string(),
                "cat " + pipe.string() + " >" + (dir / "piped.out").string() + " & ");
  EXPECT_EQ(piped.status, 0) << piped.errors;
  // Writing a temporary file and renaming it over the pipe would leave a regular file under this
  // name.
  EXPECT_TRUE(fs::is_fifo(pipe));
  fs::create_symlink(dir / "trace.jsonl", dir / "link-to-trace.jsonl");
  const Outcome linked =
      runUmbral("run " + scene + " --frames 1 --trace " + (dir / "link-to-trace.jsonl").string());
  EXPECT_EQ(linked.status, 0) << linked.errors;
  EXPECT_TRUE(fs::is_symlink(dir / "link-to-trace.jsonl"));
  // One frame gives two lines: the scene as loaded, then the frame itself.
  EXPECT_EQ(test::lines(slurp(dir / "trace.jsonl")).size(), 2u) << "written through the link";
  // These three names are not in the first snapshot. They have to go before the folder's size is
  // compared with it at the end.
  fs::remove(pipe);
  fs::remove(dir / "piped.out");
  fs::remove(dir / "link-to-trace.jsonl");

  // A run that completes puts its trace in place of the old one, whole.
  const Outcome good =
      runUmbral("run " + scene + " --frames 3 --trace " + (dir / "trace.jsonl").string());
  ASSERT_EQ(good.status, 0) << good.errors;
  // Three frames and the loaded state make four lines; the two lines written through the link are
  // gone, not added to.
  EXPECT_EQ(test::lines(slurp(dir / "trace.jsonl")).size(), 4u);
  EXPECT_EQ(filesIn(dir).size(), before.size()) << "no temporary file left";
}

TEST(RunnerSafety, OnlyRegularFilesOfABoundedSizeAreReadAsSceneOrScript) {
  const fs::path dir = test::tempDir("umbral-runner-files");
  std::ofstream(dir / "scene.json") << kScene;
  const fs::path fifo = dir / "fifo.json";
  // mkfifo fails when the name exists, so a pipe left by an earlier run is removed first. Removing
  // a name that is not there is no error.
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path folder = dir / "folder.json";
  fs::create_directories(folder);
  const fs::path huge = dir / "huge.json";
  {
    // resize_file needs an existing file, so one is written and closed first.
    std::ofstream(huge) << " ";
    // 16 << 20 is 16777216 bytes, and one more is the smallest size past the limit, so an
    // off-by-one in the comparison would show.
    fs::resize_file(huge, (std::size_t{16} << 20) + 1);  // sparse: costs no disk
  }
  struct Case {
    const char* what;
    fs::path scene;
    std::optional<fs::path> input;
    std::string error;
  };
  // Reading /dev/zero has no end and opening a pipe without a writer blocks, so for these the kind
  // of file must be found out before reading. A regression may show as a hang rather than a failed
  // check.
  const Case cases[] = {
      {"a device",
       "/dev/zero",
       {},
       "the file is not a regular file (a device, a pipe or a socket)"},
      {"a pipe without a writer", fifo, {}, "the file is not a regular file"},
      {"a pipe as the script", dir / "scene.json", fifo, "the file is not a regular file"},
      {"a folder", folder, {}, "the file is a folder, not a file"},
      {"a file past the limit", huge, {}, "the file is larger than the limit of 16 MiB"},
      {"a missing file", dir / "none.json", {}, "the file cannot be opened: No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::RunOptions o;
    o.scene = c.scene;
    o.input = c.input;
    // Keeps the run to a single frame if a case is wrongly accepted.
    o.frames = 1;
    const Outcome run = runInProcess(o);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    EXPECT_EQ(run.trace, "");
  }
}

TEST(RunnerSafety, EveryRunEndsAndOptionsOutsideTheirRangesAreRefused) {
  const fs::path dir = test::tempDir("umbral-runner-bounds");
  std::ofstream(dir / "scene.json") << kScene;
  // An empty optional leaves that option unset, so each row puts one thing out of bounds and the
  // error names it.
  struct Case {
    const char* what;
    double step;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    std::vector<std::string> watches;
    std::optional<fs::path> assets;
    std::string error;
  };
  // The first row asks for 1 s in steps of 1e-300 s, about 1e300 frames. In the fourth the step is
  // the smallest allowed and the frame count is unset; 1e6 s / 1e-4 s is 1e10 frames, so the limit
  // has to be applied to the quotient as well.
  const Case cases[] = {
      {"a step too small to end", 1e-300, {}, 1.0, {}, {}, "the step must be 0.0001 to 1 s"},
      {"a step of a day", 86400, {}, {}, {}, {}, "the step must be 0.0001 to 1 s"},
      {"too many frames", 1.0 / 60, engine::kMaxRunFrames + 1, {}, {}, {}, "0 to 10000000 frames"},
      {"seconds that make too many frames", 1e-4, {}, 1e6, {}, {}, "is more than 10000000 frames"},
      {"a watch given twice",
       1.0 / 60,
       1,
       {},
       {"A.position", "A.position"},
       {},
       "the watch path 'A.position' is given twice"},
      {"a missing asset folder",
       1.0 / 60,
       1,
       {},
       {},
       dir / "no-assets",
       "the asset folder '" + (dir / "no-assets").string() + "' does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::RunOptions o;
    o.scene = dir / "scene.json";
    o.step = c.step;
    o.frames = c.frames;
    o.seconds = c.seconds;
    o.watches = c.watches;
    o.assetRoot = c.assets;
    const Outcome run = runInProcess(o);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    EXPECT_EQ(run.trace, "");
  }
  // No "run" and no scene here. 1e-300 is greater than zero, so a check for a positive step alone
  // would let it through.
  const Outcome builtin = runUmbral("--seconds 1 --dt 1e-300");
  EXPECT_EQ(builtin.status, 2) << "the built-in scene keeps the same bounds";
}

TEST(RunnerSafety, AHeadlessRunConnectsToNoSoundServer) {
  // A listening socket standing in for the machine's sound server, named where the audio
  // library's clients look for one.
  const fs::path dir = test::tempDir("umbral-sound-server");
  const fs::path path = dir / "native";
  // bind refuses a path that already exists, such as a socket left by an earlier run.
  fs::remove(path);
  // Non-blocking, so that the accept at the end returns at once with an error when nobody has
  // connected, instead of waiting.
  const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, because strcpy also writes the terminating zero into sun_path.
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Once the socket listens, the system queues connections by itself. One made during the run is
  // still there for the accept afterwards.
  ASSERT_EQ(::listen(server, 8), 0);

  // ALSOFT_DRIVERS is removed from the environment because a value there could rule out the sound
  // server by itself and let the test pass for the wrong reason. The other variables lead to the
  // listening socket or its folder.
  const Outcome run =
      runUmbral("run " + (kScenes / "falling.json").string() + " --frames 3",
                "env -u ALSOFT_DRIVERS PULSE_SERVER=unix:" + path.string() +
                    " PULSE_RUNTIME_PATH=" + dir.string() + " XDG_RUNTIME_DIR=" + dir.string());
  // Checked first, since a run that failed early would also make no connection.
  EXPECT_EQ(run.status, 0) << run.errors;
  const int client = ::accept(server, nullptr, nullptr);
  EXPECT_LT(client, 0) << "the run connected to the sound server";
  if (client >= 0) ::close(client);
  ::close(server);
}

}  // namespace
