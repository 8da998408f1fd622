#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (clang's libFuzzer with address and undefined-behaviour
# checks, in build/fuzz) and runs each for SECONDS, then prints per target its executions, coverage
# (cov: code edges, ft: features) and crashes. Exit 1 when any target crashed, hung or ran out of memory.
#
#   scripts/fuzz.sh 60                           # every target, one after another
#   FUZZ_JOBS=4 scripts/fuzz.sh 1800             # every target at once, one core each
#   scripts/fuzz.sh 300 fuzz_mesh_file           # one target
#
# The corpus each target grows is kept in build/fuzz/corpus/TARGET and reused by the next run; it
# starts from the seeds: the game's own assets and the bad files of tests/. Inputs that crash are
# saved in build/fuzz/crashes/TARGET/ (emptied at the start of each run); replay one with
#   build/fuzz/fuzz/TARGET build/fuzz/crashes/TARGET/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_scene_file fuzz_mesh_file fuzz_layer_table fuzz_input_script)
build=build/fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGF_FUZZ=ON \
  -DGF_BUILD_TESTS=OFF >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-4}" --target "${targets[@]}" >"$build.build.log" 2>&1 ||
  { tail -40 "$build.build.log"; exit 1; }

# Seed files and dictionary per target.
seeds_of() {
  case "$1" in
    fuzz_scene_file) find assets/scenes assets/templates tests/scenes -name '*.json' ;;
    fuzz_mesh_file) find assets tests/render/data tests/fuzz/seeds/mesh -name '*.gfmesh' ;;
    fuzz_layer_table) echo assets/layers.json; echo tests/scenes/layers.json ;;
    fuzz_input_script) find tests/scenes tests/fuzz/seeds/input_script -name '*.txt' ;;
  esac
}
dict_of() {
  case "$1" in
    fuzz_scene_file | fuzz_layer_table) echo tests/fuzz/json.dict ;;
    fuzz_mesh_file) echo tests/fuzz/mesh.dict ;;
    fuzz_input_script) echo tests/fuzz/input_script.dict ;;
  esac
}

run_one() {
  local target=$1
  local seeds="$build/seeds/$target" corpus="$build/corpus/$target" crashes="$build/crashes/$target"
  local logs="$build/logs"
  rm -rf "$seeds" "$crashes"
  mkdir -p "$seeds" "$corpus" "$crashes" "$logs"
  seeds_of "$target" | while read -r f; do cp "$f" "$seeds/$(echo "$f" | tr / _)"; done
  rm -f "$logs/$target".sanitizer.*
  # The loaders' error lines are silenced while fuzzing (GF_FUZZ_QUIET); sanitizer reports go to
  # their own log file.
  GF_FUZZ_QUIET=1 \
    ASAN_OPTIONS="log_path=$logs/$target.sanitizer:detect_leaks=1" \
    UBSAN_OPTIONS="log_path=$logs/$target.sanitizer:print_stacktrace=1" \
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -dict="$(dict_of "$target")" -artifact_prefix="$crashes/" \
    "$corpus" "$seeds" >"$logs/$target.log" 2>&1 || true
}

summary_of() {
  local target=$1 log="$build/logs/$1.log"
  local runs cov ft corp crashes
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  local last
  last=$(grep -E '^#[0-9]+' "$log" | grep 'cov:' | tail -1 || true)
  [ -n "$runs" ] || runs=$(echo "$last" | grep -oE '^#[0-9]+' | tr -d '#')
  cov=$(echo "$last" | grep -oE 'cov: [0-9]+' | grep -oE '[0-9]+')
  ft=$(echo "$last" | grep -oE 'ft: [0-9]+' | grep -oE '[0-9]+')
  corp=$(echo "$last" | grep -oE 'corp: [0-9]+' | grep -oE '[0-9]+')
  crashes=$(find "$build/crashes/$target" -type f | wc -l)
  printf '%-18s %12s executions  cov %6s  ft %7s  corpus %6s  crashes %s\n' \
    "$target" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$crashes"
  [ "$crashes" -eq 0 ]
}

jobs=${FUZZ_JOBS:-1}
running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
echo "fuzz: ${seconds} s per target"
for target in "${targets[@]}"; do
  summary_of "$target" || {
    status=1
    find "$build/crashes/$target" -type f -printf '  saved: %p\n'
  }
done
exit $status
