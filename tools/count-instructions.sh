#!/usr/bin/env bash
# Instructions per iteration of a benchmark, counted by callgrind: runs the benchmark at two
# fixed iteration counts (registered under the name Fixed/...) and divides the difference, so
# set-up cost drops out. Usage: tools/count-instructions.sh BENCH_BINARY NAME ARG ITER1 ITER2
set -euo pipefail
bin=$1 name=$2 arg=$3 n1=$4 n2=$5
count() {
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" "$bin" \
    --benchmark_filter="^Fixed/$name/$arg/iterations:$1\$" >/dev/null 2>&1
  callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'
  rm -f "$out"
}
a=$(count "$n1")
b=$(count "$n2")
echo "$name/$arg: $(( (b - a) / (n2 - n1) )) instructions per iteration"
