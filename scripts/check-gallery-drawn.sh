#!/usr/bin/env bash
# check-gallery-drawn.sh GALLERY_TOOL ARGS...: the generator draws the whole
# gallery into a scratch folder, every program's picture in its place.
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$@" --images "$scratch" "$scratch/presets.md"
"$(dirname "$0")/check-gallery-images.sh" "$scratch/presets.md" "$scratch"
