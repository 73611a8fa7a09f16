#!/usr/bin/env bash
# The whole test suite: an optimised build (g++), then again under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, the build the fuzz targets come from too), then the threaded
# tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
run_preset() {
  local preset=$1
  echo "== $preset: configure and build"
  cmake --preset "$preset" -DUMBRAL_REQUIRE_TESTS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs"
}

tools/check-format.sh
run_preset release
run_preset asan
run_preset tsan
# The browser build, played in headless chromium at a phone's screen with touch.
echo "== web: build and browser test"
tools/test-web.sh
# Every fuzz target under libFuzzer for a short while each (fuzz/run.sh SECONDS [TARGET...] runs
# them longer).
echo "== fuzz"
fuzz/run.sh 20
