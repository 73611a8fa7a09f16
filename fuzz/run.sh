#!/usr/bin/env bash
# Builds the fuzz targets (the asan preset: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, the same build the sanitized tests run from) and fuzzes each for
# SECONDS (default 20), one after another:
#   fuzz/run.sh [SECONDS] [TARGET...]   targets: scene frames script watch asset text (default all)
# What each reaches is in docs/SCENES.md ("Fuzzing"). Each corpus grows in build/fuzz/NAME-corpus,
# seeded with the project's own files, and is kept between runs; a finding is written to
# build/fuzz/NAME/ and fails the run. At length, by hand: fuzz/run.sh 3600, or
# fuzz/run.sh 3600 frames for one target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(scene frames script watch asset text)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# fuzz NAME PROGRAM MAX_LEN TIMEOUT DICT SEED...: TIMEOUT is what one input may take (s).
fuzz() {
  local name=$1 program=$2 max_len=$3 timeout=$4 dict=$5
  shift 5
  local exe=build/asan/fuzz/$program findings=build/fuzz/$name corpus=build/fuzz/$name-corpus
  echo "== fuzz: $name"
  mkdir -p "$corpus" "$findings"
  # Seeds named by their whole path: two folders may hold files of the same name.
  local seed
  for seed in "$@"; do cp "$seed" "$corpus/seed-${seed//\//_}"; done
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
  "$exe" -max_total_time="$seconds" -max_len="$max_len" -timeout="$timeout" -rss_limit_mb=2048 \
    -dict="$dict" -artifact_prefix="$findings"/ -print_final_stats=1 "$corpus" 2>&1 |
    grep -E "^#[0-9]+ *DONE|Done|ERROR|SUMMARY|stat::number_of_executed_units|==[0-9]+==" || true
  # libFuzzer's own status is lost in the pipe: a finding leaves an artifact behind.
  if ls "$findings"/* >/dev/null 2>&1; then
    echo "fuzz: findings in $findings/ (reproduce with $exe FILE)" >&2
    exit 1
  fi
}

# The scene files (not the scripts, tours and shot lists beside them), whole: the demo and the
# rig are the richest seeds.
scenes=()
for f in assets/scenes/*.json; do
  case $f in *-input.json | *-tour.json | *-shots.json) ;; *) scenes+=("$f") ;; esac
done
sounds=()
for f in assets/sounds/*.wav; do [ -e "$f" ] && sounds+=("$f"); done

for target in "${targets[@]}"; do
  case $target in
    scene) fuzz scene scene_fuzz 65536 10 fuzz/scene.dict fuzz/corpus/*.json assets/scenes/*.json ;;
    frames) fuzz frames scene_frames_fuzz 65536 30 fuzz/scene.dict fuzz/corpus/*.json "${scenes[@]}" ;;
    script)
      fuzz script input_script_fuzz 16384 10 fuzz/script.dict assets/scenes/*-input.json \
        assets/scenes/*-tour.json
      ;;
    watch) fuzz watch watch_path_fuzz 256 10 fuzz/watch.dict fuzz/watch-corpus/* ;;
    asset)
      fuzz asset asset_fuzz 16384 10 fuzz/asset.dict assets/animation/*/*.json "${sounds[@]}"
      ;;
    text) fuzz text text_fuzz 4096 10 fuzz/text.dict fuzz/text-corpus/* ;;
    *)
      echo "fuzz: unknown target '$target' (scene, frames, script, watch, asset, text)" >&2
      exit 2
      ;;
  esac
done
