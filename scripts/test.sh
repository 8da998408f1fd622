#!/usr/bin/env bash
# Builds the game with sanitizers (Debug) and runs the whole test suite. Screenshot tests need a
# display: without one, the suite runs inside a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B build/debug -DCMAKE_BUILD_TYPE=Debug -DGF_SANITIZE=ON >/dev/null
cmake --build build/debug -j"$jobs"
run=(ctest --test-dir build/debug --output-on-failure -j"$jobs" "$@")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
else
  "${run[@]}"
fi
