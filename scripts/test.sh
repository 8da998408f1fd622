#!/usr/bin/env bash
# Builds the game and runs the whole test suite: by default a Debug build with address and
# undefined-behaviour sanitizers; GF_TEST_BUILD=release tests the optimised build the game ships.
# Screenshot tests need a display: without one, the suite runs inside a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
case "${GF_TEST_BUILD:-debug}" in
  debug) dir=build/debug; flags=(-DCMAKE_BUILD_TYPE=Debug -DGF_SANITIZE=ON) ;;
  release) dir=build/release; flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  *) echo "test.sh: GF_TEST_BUILD must be debug or release, not '${GF_TEST_BUILD}'" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$jobs"
run=(ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
else
  "${run[@]}"
fi
