#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and
# fuzzes each for SECONDS (default 20): the scene loader (scene) and the string and pattern
# functions of the utilities (text). Each corpus grows in build/fuzz/NAME-corpus and is kept
# between runs; a finding is written to build/fuzz/NAME/ and fails the run.
# At length, by hand: fuzz/run.sh 3600, or fuzz/run.sh 3600 text for one target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(scene text)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# fuzz NAME MAX_LEN DICT SEED...
fuzz() {
  local name=$1 max_len=$2 dict=$3
  shift 3
  local exe=build/fuzz/fuzz/${name}_fuzz findings=build/fuzz/$name corpus=build/fuzz/$name-corpus
  echo "== fuzz: $name"
  mkdir -p "$corpus" "$findings"
  cp "$@" "$corpus"/
  # Earlier findings first: one that no longer fails has been fixed and goes; one that still
  # fails fails the run.
  for old in "$findings"/*; do
    [ -e "$old" ] || continue
    if "$exe" "$old" >/dev/null 2>&1; then
      rm -f "$old"
    else
      echo "fuzz: $old still fails (reproduce with $exe $old)" >&2
      exit 1
    fi
  done
  "$exe" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -dict="$dict" -artifact_prefix="$findings"/ -print_final_stats=1 "$corpus" 2>&1 |
    grep -E "^#[0-9]+ *DONE|Done|ERROR|SUMMARY|stat::number_of_executed_units|==[0-9]+==" || true
  # libFuzzer's own status is lost in the pipe: a finding leaves an artifact behind.
  if ls "$findings"/* >/dev/null 2>&1; then
    echo "fuzz: findings in $findings/ (reproduce with $exe FILE)" >&2
    exit 1
  fi
}

for target in "${targets[@]}"; do
  case $target in
    scene) fuzz scene 4096 fuzz/scene.dict fuzz/corpus/*.json assets/scenes/*.json ;;
    text) fuzz text 4096 fuzz/text.dict fuzz/text-corpus/* ;;
    *) echo "fuzz: unknown target '$target' (scene, text)" >&2; exit 2 ;;
  esac
done
