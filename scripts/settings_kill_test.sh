#!/usr/bin/env bash
# The settings crash-safety test with many kills (default 1,000): a child writes settings in a loop,
# is killed with SIGKILL at random moments, and every write it had acknowledged must be in the file,
# which must open clean. Prints the kills, the acknowledged writes and how many were lost.
#   scripts/settings_kill_test.sh [KILLS]     (uses build/debug, or GF_TEST_BUILD=release)
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-1000}
build=build/${GF_TEST_BUILD:-debug}
cmake --build "$build" -j"${GF_JOBS:-4}" --target services_tests >/dev/null
status=0
output=$(GF_SETTINGS_KILLS=$kills "$build/tests/services/services_tests" \
  --gtest_filter='SettingsCrash.*' --gtest_brief=1 2>&1) || status=$?
echo "$output" | grep -E 'settings kill test|Failure|lost write|after kill' || true
[ "$status" -eq 0 ] && echo "settings kill test: passed" || echo "settings kill test: FAILED"
exit "$status"
