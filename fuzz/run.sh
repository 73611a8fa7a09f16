#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and
# fuzzes the scene loader for SECONDS (default 20). The corpus grows in build/fuzz/corpus and is
# kept between runs; a finding is written to build/fuzz/ and fails the run.
# At length, by hand: fuzz/run.sh 3600
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
corpus=build/fuzz/corpus
mkdir -p "$corpus"
cp fuzz/corpus/*.json assets/scenes/*.json "$corpus"/
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Earlier findings first: one that no longer fails has been fixed and goes; one that still
# fails fails the run.
for old in build/fuzz/crash-* build/fuzz/leak-* build/fuzz/timeout-* build/fuzz/oom-*; do
  [ -e "$old" ] || continue
  if build/fuzz/fuzz/scene_fuzz "$old" >/dev/null 2>&1; then
    rm -f "$old"
  else
    echo "fuzz: $old still fails (reproduce with build/fuzz/fuzz/scene_fuzz $old)" >&2
    exit 1
  fi
done
build/fuzz/fuzz/scene_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -dict=fuzz/scene.dict -artifact_prefix=build/fuzz/ -print_final_stats=1 "$corpus" 2>&1 |
  grep -E "^#[0-9]+ *DONE|Done|ERROR|SUMMARY|stat::number_of_executed_units|==[0-9]+==" || true
# libFuzzer's own status is lost in the pipe: a finding leaves an artifact behind.
if ls build/fuzz/crash-* build/fuzz/leak-* build/fuzz/timeout-* build/fuzz/oom-* >/dev/null 2>&1; then
  echo "fuzz: findings in build/fuzz/ (reproduce with build/fuzz/fuzz/scene_fuzz FILE)" >&2
  exit 1
fi
