#!/usr/bin/env bash
# Runs every benchmark program of the optimised build.
set -euo pipefail
cd "$(dirname "$0")/.."
for b in build/release/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" "$@"
done
