#!/usr/bin/env bash
# Hear the effect: sets up a fresh Debian machine, builds the plug-in folder
# (the library and the factory bank beside it) and morvel-render, and renders
# through it. Arguments go to morvel-render
# unchanged and are taken relative to the folder you call this from:
#   scripts/render.sh                              the built-in demo
#   scripts/render.sh in.wav -o out.wav --program 3
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)

(
  cd "$root"
  scripts/install-deps.sh
  cmake --preset linux >/dev/null
  cmake --build --preset linux --target morvel morvel_factory_bank morvel-render
)

cd "$here"
"$root/build/linux/tools/morvel-render" "$@"
