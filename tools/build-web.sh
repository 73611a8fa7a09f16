#!/usr/bin/env bash
# The browser build, into out/web (`make web`): the libraries' sysroot (tools/web-deps.sh), the
# game's generated assets from the native build (made by its programs), then the `web` preset.
# Prints how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${UMBRAL_JOBS:-$(nproc)}

t0=$SECONDS
sysroot=$(tools/web-deps.sh)
t1=$SECONDS
cmake --preset release >/dev/null
cmake --build --preset release --target umbral_generated_assets -j "$jobs" >/dev/null
t2=$SECONDS
# Libraries found in another sysroot (an older recipe's) are forgotten, not linked.
fresh=()
if [ -f build/web/CMakeCache.txt ] &&
  ! grep -qxF "UMBRAL_WEB_SYSROOT:UNINITIALIZED=$sysroot" build/web/CMakeCache.txt; then
  fresh=(--fresh)
fi
UMBRAL_WEB_SYSROOT=$sysroot cmake --preset web "${fresh[@]}" >/dev/null
cmake --build --preset web -j "$jobs"
t3=$SECONDS
echo "web build: $((t3 - t0)) s (libraries $((t1 - t0)) s, sounds $((t2 - t1)) s, game $((t3 - t2)) s) on $jobs jobs"
