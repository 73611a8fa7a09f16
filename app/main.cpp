// The `umbral` executable. For now it runs a small built-in scene headless at a fixed step and
// prints its log.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/BuiltinScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

int usage(int status) {
  std::fputs(
      "usage: umbral [--seconds S] [--dt STEP]\n"
      "  Runs the built-in scene headless for S seconds of game time (default 3)\n"
      "  at a fixed step of STEP seconds (default 1/60) and prints its log.\n",
      status == 0 ? stdout : stderr);
  return status;
}

bool parsePositive(const char* text, double& out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v > 0.0) || v > 1e6) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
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
      std::fprintf(stderr, "umbral: bad argument '%s'\n", argv[i]);
      return usage(2);
    }
  }

  engine::ScopedSink console(std::make_shared<engine::ConsoleSink>());
  engine::Engine engine({.fixedStep = step});
  engine.loadScene("Builtin", app::buildBuiltinScene);
  engine.runFor(seconds);
  engine::log().info("Ran {} frames, {:.2f} s of game time.", engine.time().frameCount(),
                     engine.time().time());
  return 0;
}
