#!/usr/bin/env bash
# check-gallery-images.sh PAGE FOLDER: every picture the gallery page shows
# is a PNG file in FOLDER, and FOLDER holds no picture the page does not show.
set -euo pipefail
page=$1
folder=$2
shown=$(grep -o '](presets/[^)]*\.png)' "$page" | sed 's|^](presets/||; s|)$||' | sort)
[ -n "$shown" ] || { echo "FAIL: $page shows no picture"; exit 1; }
for picture in $shown; do
  [ "$(head -c 8 "$folder/$picture" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    { echo "FAIL: $folder/$picture is missing or not a PNG; regenerate with: cmake --build --preset linux --target docs"; exit 1; }
done
present=$(cd "$folder" && ls -1 *.png | sort)
if [ "$present" != "$shown" ]; then
  echo "FAIL: $folder holds pictures the page does not show:"
  comm -13 <(echo "$shown") <(echo "$present")
  exit 1
fi
echo "$(echo "$shown" | wc -l) pictures, each shown once"
