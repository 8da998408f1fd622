#!/usr/bin/env bash
# CI: the engine speaks its own vocabulary. Fails on another engine's API names (hooks, look-ups,
# flags, time fields), its default layer names and its default camera name, anywhere in the code,
# tests, tools, docs or data. Our words: docs/state-dump.md and the README.
set -euo pipefail
cd "$(dirname "$0")/.."
borrowed=(
  isActiveAndEnabled activeSelf activeInHierarchy '\bSetActive\b' GetComponent
  '[eE]ulerAngles' unscaledDeltaTime fixedDeltaTime '\bdeltaTime\b' isKinematic useGravity
  sizeDelta raycastTarget MoveTowards
  '\bOnEnable\b' '\bOnDisable\b' '\bOnUpdate\b' '\bOnFixedUpdate\b' '\bOnLateUpdate\b'
  '\bOnTriggerEnter\b'
  TransparentFX IgnoreRaycast '"Water"' '"Default"' 'Main Camera'
)
pattern=$(IFS='|'; echo "${borrowed[*]}")
if git grep -n -P "$pattern" -- engine game tests tools docs assets README.md; then
  echo "names: the lines above use another engine's names; say it in ours (README, docs/state-dump.md)" >&2
  exit 1
fi
