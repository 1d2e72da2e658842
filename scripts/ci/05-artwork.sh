#!/usr/bin/env bash
# The committed bitmaps are valid and are exactly what the artwork program draws.
set -euo pipefail
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
/usr/bin/python3 resources/artwork/check_bitmaps.py resources/bitmaps
/usr/bin/python3 resources/artwork/draw_bitmaps.py "$out"
for f in resources/bitmaps/*.bmp; do
  cmp "$f" "$out/$(basename "$f")"
done
echo "artwork: committed bitmaps match the program"
