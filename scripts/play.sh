#!/usr/bin/env bash
# Builds the game (Release) and plays it. Extra arguments go to the gatefire program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$jobs" --target gatefire
exec build/release/gatefire "$@"
