#!/usr/bin/env bash
# The committed bitmaps and glyph sets are valid and are exactly what the
# artwork programs draw.
set -euo pipefail
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
/usr/bin/python3 resources/artwork/check_bitmaps.py resources/bitmaps
/usr/bin/python3 resources/artwork/draw_bitmaps.py "$out"
for f in resources/bitmaps/*.bmp; do
  cmp "$f" "$out/$(basename "$f")"
done
[ "$(ls "$out" | wc -l)" = "$(ls resources/bitmaps/*.bmp | wc -l)" ] || { echo "artwork: a drawn bitmap is not committed"; exit 1; }
/usr/bin/python3 resources/artwork/glyphs.py > "$out/glyphs_small.cpp"
/usr/bin/python3 resources/artwork/glyphs.py 2 > "$out/glyphs_small_2x.cpp"
cmp gui/glyphs_small.cpp "$out/glyphs_small.cpp"
cmp gui/glyphs_small_2x.cpp "$out/glyphs_small_2x.cpp"
echo "artwork: committed bitmaps and glyph sets match the programs"
