#!/usr/bin/env bash
# Builds the benchmarks (Release, -DGF_BUILD_BENCH=ON, in build/bench) and runs those written with
# Google Benchmark, and the bot's run of the heaviest level (its own main). --brief: each once with
# few frames (CI does this so they keep building and running; its figures mean nothing). The GL
# ones need a display: without one they run inside a virtual X server. Extra arguments go to every
# benchmark program (--benchmark_filter=...).
set -euo pipefail
cd "$(dirname "$0")/.."
brief=0
if [ "${1:-}" = "--brief" ]; then
  brief=1
  shift
fi
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DGF_BUILD_BENCH=ON >/dev/null
cmake --build build/bench -j"$jobs"
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1080x1920x24")
fi
args=("$@")
if [ "$brief" = 1 ]; then
  export GF_BENCH_BRIEF=1
  args=(--benchmark_min_time=0.01 "${args[@]}")
fi
for program in build/bench/bench/object_copy_bench build/bench/bench/frame/level_frame_bench \
               build/bench/bench/load/level_load_bench \
               build/bench/bench/pool/pool_bench \
               build/bench/bench/frame/bot_level_bench \
               build/bench/bench/render/render_bench build/bench/bench/present/present_bench; do
  echo "== ${program#build/bench/bench/}"
  if [ "$brief" = 1 ]; then
    timeout 120 "${display[@]}" "$program" "${args[@]}"
  else
    "${display[@]}" "$program" "${args[@]}"
  fi
done
