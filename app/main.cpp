// The `umbral` executable.
//
//   umbral                               usage; --version, --help
//   umbral --seconds S [--dt STEP]       the built-in scene, headless, printing its log
//   umbral run SCENE [--input SCRIPT] [--frames N | --seconds S] [--dt STEP] [--watch PATH]...
//              [--trace FILE] [--assets DIR] [--screenshot T:FILE]... [--debug]
//                                        a scene file headless at a fixed step, with a trace
//   umbral play [SCENE] [--device Mobile|PC] [--assets DIR] [--watch-files] [--record FILE]
//                                        the game in a window (headless without a display)
//   umbral types [TYPE | --markdown]     the registered component types, one a line; one
//                                        type's fields; the reference docs/COMPONENTS.md
//   umbral plot TRACE [--watch PATH]... -o FILE.svg|FILE.png
//                                        a trace's watched values drawn over time

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/BuiltinScene.h"
#include "app/CommandLine.h"
#ifndef __EMSCRIPTEN__
#include "app/DebugOverlay.h"
#endif
#include "app/Play.h"
#include "app/Plot.h"
#include "app/Recording.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/Reference.h"
#include "engine/reflection/Registration.h"
#include "engine/runtime/HeadlessRun.h"
#include "engine/runtime/Subsystems.h"

namespace {

// Hands `status` straight back, so a caller can end with `return usage(2)`. Status 0 (help that
// was asked for) prints to standard output, where it can be piped. Other statuses print to
// standard error, which keeps the text of a refused command line out of a trace read from standard
// output.
int usage(int status) {
  std::fputs(
      "usage: umbral run | play | types | plot ... (below); umbral --version; umbral --help\n"
      "usage: umbral --seconds S [--dt STEP]\n"
      "  Runs the built-in scene headless for S seconds of game time at a fixed step of STEP\n"
      "  seconds (default 1/60, 0.0001 to 1) and prints its log.\n"
      "usage: umbral run SCENE [--input SCRIPT] [--frames N | --seconds S] [--dt STEP]\n"
      "                  [--watch PATH]... [--trace FILE] [--assets DIR] [--screenshot T:FILE]...\n"
      "                  [--ad-latency S] [--ad-fail-rate R] [--progress] [--debug]\n"
      "  Plays the scene file headless at a fixed step (default 1/60 s, 0.0001 to 1 s) for N\n"
      "  frames or S seconds of play (default 1 s; at most 10000000 frames), feeds it the\n"
      "  input script, and writes one JSON line per frame to FILE (default standard output),\n"
      "  which is replaced only when the run ends and may not be the scene or the script. Each\n"
      "  --screenshot renders the game at 1280x720 and writes a PNG file at game time T s\n"
      "  (only the frames pictured are rendered); --debug draws the debug overlay on them (the\n"
      "  player's state, the frame's time by step, the player's probes in the world). A\n"
      "  recording of play (umbral play --record) runs its own frame steps, seed,\n"
      "  configuration, settings and menu, to the play's trace.\n"
      "  Exit status 1 when the scene, the script or a watch path is refused, or a screenshot\n"
      "  cannot be taken; see docs/SCENES.md.\n"
      "  --ad-latency and --ad-fail-rate set the local ad network's load time (s, default\n"
      "  0.25 and up to 0.25 more) and its share of loads that get no ad (0..1, default 0).\n"
      "  --progress prints how far the run is on standard error every 5 s of wall time; it\n"
      "  is on when standard error is a terminal. Nothing of it goes into the trace.\n"
      "usage: umbral play [SCENE] [--device Mobile|PC] [--assets DIR] [--ad-latency S]\n"
      "                   [--ad-fail-rate R] [--watch-files] [--record FILE]\n"
      "  Plays the scene (default DIR/scenes/demo.json, DIR default ./assets) in a window;\n"
      "  --device picks the Mobile or PC configuration; --record writes the play to FILE, an\n"
      "  input script that `umbral run SCENE --input FILE` replays to the same trace (its\n"
      "  frame steps, seed, settings and menu as played). Without a display it plays SCENE\n"
      "  headless for 10 s of play with two screenshots in out/ (the demo: its scripted tour).\n"
      "  --watch-files reloads the scene when its file or an asset it uses changes. F3 shows\n"
      "  the debug overlay.\n"
      "usage: umbral types [TYPE | --markdown]\n"
      "  Lists the component types that scene data can name; with TYPE, its fields (what each\n"
      "  takes, default, range or choices, unit, what it is for), run-time state and\n"
      "  operations; with --markdown, all of them as docs/COMPONENTS.md.\n"
      "usage: umbral plot TRACE [--watch PATH]... -o FILE.svg|FILE.png\n"
      "  Draws the watched values of a trace over time (every watch without --watch), one\n"
      "  panel each, with its log lines (errors in red) and sounds marked on the time axis.\n",
      status == 0 ? stdout : stderr);
  return status;
}

// Accepts `text` only when strtod consumes all of it: "2.5" passes, while "2.5s" stops at the 's'
// and is refused. `out` is written on success alone, so a caller's default survives a bad value.
bool parsePositive(const char* text, double& out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // `end == text` catches text with no number in it, the empty string included. Writing `!(v >
  // 0.0)` rather than `v <= 0.0` refuses NaN too, since every ordered comparison with NaN is
  // false; the upper bound refuses infinity.
  if (end == text || *end != '\0' || !(v > 0.0) || v > 1e6) return false;
  out = v;
  return true;
}

// Whole decimal counts only: "1e3" stops at the 'e' and is refused. Zero is allowed here, unlike
// in parsePositive. A number too large for long long comes back from strtoll as its largest value
// and so fails the upper bound.
bool parseFrames(const char* text, int64_t& out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > engine::kMaxRunFrames) return false;
  out = v;
  return true;
}

// "T:FILE": a picture at game time T seconds, written as a PNG file.
bool parseScreenshot(std::string_view text, engine::RunOptions& options) {
  // The first colon splits the text, so later ones stay in the file name: "2.5:out/a:b.png" gives
  // 2.5 s and "out/a:b.png". A missing colon or an empty file name is refused.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon + 1 == text.size()) return false;
  // strtod needs a terminated string, and the view's time part is followed by the colon, hence the
  // copy.
  const std::string time(text.substr(0, colon));
  char* end = nullptr;
  const double t = std::strtod(time.c_str(), &end);
  // Only empty text needs its own test: with other text that holds no number, `end` stays on the
  // first character, which is not the terminator. Time 0 is allowed, and NaN fails the comparison.
  if (time.empty() || *end != '\0' || !(t >= 0.0) || t > 1e6) return false;
  // Reached only after every check, so a refused argument leaves `options` unchanged. Repeated
  // options add up, in the order given.
  options.screenshots.push_back({t, std::string(text.substr(colon + 1))});
  return true;
}

// Takes every command line that main does not recognise, so a mistyped subcommand is refused here
// with status 2. Arguments are read from index 1 because no subcommand precedes them.
int builtin(int argc, char** argv) {
  // Either option may be left out: `--dt 0.01` alone runs 3 s, about 300 frames.
  double seconds = 3.0;
  double step = 1.0 / 60.0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return usage(0);
    const bool hasValue = i + 1 < argc;
    if (arg == "--seconds" && hasValue && parsePositive(argv[i + 1], seconds)) {
      ++i;
    } else if (arg == "--dt" && hasValue && parsePositive(argv[i + 1], step)) {
      ++i;
    } else {
      // An option with a missing or unparsable value lands here as well as an unknown one; the
      // following argument goes along for the message, or null at the end of the line.
      std::fprintf(stderr, "umbral: %s\n",
                   app::refusal(arg, hasValue ? argv[i + 1] : nullptr).c_str());
      return usage(2);
    }
  }
  // The runner's bounds, so no pair of options runs for ever.
  if (step < engine::kMinRunStep || step > engine::kMaxRunStep ||
      seconds / step > static_cast<double>(engine::kMaxRunFrames)) {
    // Each value can pass parsePositive and the pair still be too much: 1000000 s at a step of
    // 0.0001 s would be ten thousand million frames.
    std::fprintf(stderr, "umbral: the step must be %g to %g s, and at most %lld frames are run\n",
                 engine::kMinRunStep, engine::kMaxRunStep,
                 static_cast<long long>(engine::kMaxRunFrames));
    return 2;
  }

  // The order of these locals matters: they are destroyed in reverse, so the subsystems go before
  // the engine they refer to, and the console sink goes last.
  engine::ScopedSink console(std::make_shared<engine::ConsoleSink>());
  engine::Engine engine({.fixedStep = step});
  // Headless at a fixed step: the loopback mixer, which keeps pace with the game clock.
  engine::Subsystems systems(engine, {.audio = {.backend = engine::AudioBackend::Loopback}});
  engine.loadScene("Builtin", app::buildBuiltinScene);
  engine.runFor(seconds);
  engine::log().info("Ran {} frames, {:.2f} s of game time.", engine.time().frameCount(),
                     engine.time().time());
  return 0;
}

int run(int argc, char** argv) {
  engine::RunOptions options;
  std::string traceFile;
  bool haveScene = false;
  // Only the default: `--progress` turns it on when standard error is redirected, and no option
  // turns it off.
  bool progress = isatty(STDERR_FILENO) != 0;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    double number = 0;
    int64_t count = 0;
    if (arg == "--help" || arg == "-h") return usage(0);
    if (arg == "--input" && hasValue) {
      // The next argument is taken whatever it looks like, even with a leading dash; `--watch`,
      // `--trace` and `--assets` do the same.
      options.input = argv[++i];
    } else if (arg == "--frames" && hasValue && parseFrames(argv[i + 1], count)) {
      // Parsed into a local first, so `options.frames` stays unset unless the option was given;
      // the check for both lengths below relies on that.
      options.frames = count;
      ++i;
    } else if (arg == "--seconds" && hasValue && parsePositive(argv[i + 1], number)) {
      options.seconds = number;
      ++i;
    } else if (arg == "--dt" && hasValue && parsePositive(argv[i + 1], number)) {
      options.step = number;
      ++i;
    } else if (arg == "--ad-latency" && hasValue && app::parseAdSetting(argv[i + 1], 1e6, number)) {
      options.ads.loadLatency = number;
      ++i;
    } else if (arg == "--ad-fail-rate" && hasValue &&
               app::parseAdSetting(argv[i + 1], 1.0, number)) {
      options.ads.failRate = number;
      ++i;
    } else if (arg == "--progress") {
      progress = true;
#ifndef __EMSCRIPTEN__
    } else if (arg == "--debug") {
      // Where this branch is compiled out, `--debug` falls through to the refusal, as its dash
      // keeps it from being taken for the scene.
      options.addOn = app::addDebugOverlay;
#endif
    } else if (arg == "--watch" && hasValue) {
      options.watches.emplace_back(argv[++i]);
    } else if (arg == "--trace" && hasValue) {
      traceFile = argv[++i];
    } else if (arg == "--assets" && hasValue) {
      options.assetRoot = argv[++i];
    } else if (arg == "--screenshot" && hasValue && parseScreenshot(argv[i + 1], options)) {
      ++i;
    } else if (!haveScene && !arg.empty() && arg[0] != '-') {
      // The first bare word is the scene and a second one is refused. The dash test also keeps an
      // option with a bad value from being taken for a file name.
      options.scene = argv[i];
      haveScene = true;
    } else {
      std::fprintf(stderr, "umbral run: %s\n",
                   app::refusal(arg, hasValue ? argv[i + 1] : nullptr).c_str());
      return usage(2);
    }
  }
  if (!haveScene) {
    std::fputs("umbral run: no scene file given\n", stderr);
    return usage(2);
  }
  // Tested after the loop, so the order of the two options makes no difference.
  if (options.frames && options.seconds) {
    std::fputs("umbral run: give --frames or --seconds, not both\n", stderr);
    return usage(2);
  }
  // A note only; the run goes ahead.
  if (options.addOn && options.screenshots.empty())
    std::fputs("umbral run: --debug shows on screenshots, and none is asked for\n", stderr);
  if (!traceFile.empty()) options.traceFile = traceFile;
  // The runner is in the engine and the pause menu and player's settings are in the app, so the
  // app's part of replaying a recording is passed in as a function.
  options.recordedGame = app::recordedGame;
  if (progress)
    options.progress = [](const engine::RunProgress& p) {
      std::fprintf(stderr, "umbral run: %s\n", engine::describeProgress(p).c_str());
    };
  const int status = engine::runHeadless(options, std::cout, std::cerr);
  // Output errors can stay in the stream's state without stopping the run, for example on a full
  // disk, so success is reported only if the stream is still good. A run that failed keeps its own
  // status.
  if (status == 0 && !std::cout) {
    std::fputs("umbral run: writing the trace failed\n", stderr);
    return 1;
  }
  return status;
}

int types(int argc, char** argv) {
  const engine::TypeRegistry& registry = engine::typeRegistry();
  // Components register through namespace-scope variables, as TerrainReadout does, before main can
  // report anything. All the problems are printed here before the command gives up.
  for (const std::string& problem : registry.problems())
    std::fprintf(stderr, "registration: %s\n", problem.c_str());
  if (!registry.problems().empty()) return 1;
  if (argc == 2) {
    for (const engine::ComponentType* type : registry.all())
      std::printf("%s\n", type->name.c_str());
    return 0;
  }
  // argv[2] exists: main calls this with at least two arguments, and exactly two has returned
  // above.
  const std::string_view arg = argv[2];
  if (argc != 3) {
    std::fputs("umbral types: give one type, or --markdown\n", stderr);
    return usage(2);
  }
  if (arg == "--help" || arg == "-h") return usage(0);
  if (arg == "--markdown") {
    std::fputs(engine::componentReference(registry).c_str(), stdout);
    return 0;
  }
  const engine::ComponentType* type = registry.find(arg);
  if (!type) {
    // Prints argv[2] rather than `arg`, because %s needs a terminated string and a string_view
    // does not promise one.
    std::fprintf(stderr, "umbral types: no component type '%s' (registered types: %s)\n", argv[2],
                 registry.names().c_str());
    // Status 1, without the usage text: the command line was well formed and only the name is
    // unknown. Misuse gives 2.
    return 1;
  }
  std::fputs(engine::describeType(*type).c_str(), stdout);
  return 0;
}

}  // namespace

// Picks the command by argv[1] and hands over the whole argument list, so each command skips the
// leading words itself.
int main(int argc, char** argv) {
  if (argc == 1) return usage(0);
  // Counts only when it stands alone; with anything after it, the line goes to builtin, which
  // refuses it.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("umbral %s\n", UMBRAL_VERSION);
    return 0;
  }
  if (argc >= 2 && std::string_view(argv[1]) == "run") return run(argc, argv);
  if (argc >= 2 && std::string_view(argv[1]) == "play") return app::play(argc, argv);
  if (argc >= 2 && std::string_view(argv[1]) == "types") return types(argc, argv);
  if (argc >= 2 && std::string_view(argv[1]) == "plot") return app::plotCommand(argc, argv);
  // Also where a leading `--help` or `-h` is answered.
  return builtin(argc, argv);
}
