#!/usr/bin/env bash
# Hear the effect: sets up a fresh Debian machine with only what rendering
# needs, builds the plug-in folder (the library and the factory bank beside
# it) and morvel-render, and renders through it. The tests and the LV2 bundle
# are left for scripts/test.sh, which installs the rest. Arguments go to
# morvel-render unchanged and are taken relative to the folder you call this
# from:
#   scripts/render.sh                              the built-in demo
#   scripts/render.sh in.wav -o out.wav --program 3
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)

(
  cd "$root"
  scripts/install-deps.sh render
  # A tree configured before keeps its choice of tests and LV2 (a full build
  # stays whole); a new one leaves them out, as their packages are not here.
  cached() { sed -n "s/^$1:BOOL=//p" build/linux/CMakeCache.txt 2>/dev/null || true; }
  tests=$(cached MORVEL_BUILD_TESTS)
  lv2=$(cached MORVEL_BUILD_LV2)
  cmake --preset linux -DMORVEL_BUILD_TESTS="${tests:-OFF}" -DMORVEL_BUILD_LV2="${lv2:-OFF}" >/dev/null
  cmake --build --preset linux --target morvel morvel_factory_bank morvel-render
)

cd "$here"
"$root/build/linux/tools/morvel-render" "$@"
