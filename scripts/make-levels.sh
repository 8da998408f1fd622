#!/usr/bin/env bash
# Rewrites the ten level scenes and their towers from assets/scenes/levels/*.json, and the build
# list: builds the building generator (Release), then runs tools/levels/make_levels.py.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target building_generator -j"$(nproc)"
python3 tools/levels/make_levels.py --generator build/release/tools/building_generator/building_generator "$@"
