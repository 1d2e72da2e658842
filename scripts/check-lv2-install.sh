#!/usr/bin/env bash
# check-lv2-install.sh BUILD_DIR BUNDLE_IN_BUILD: `cmake --install --component
# lv2` puts a copy of the built bundle into a user's LV2 folder (a prefix
# named .lv2) and into a prefix's lib/lv2, and an LV2 host finds the plug-in
# there. The libraries are stripped, and the licence goes with them.
set -euo pipefail
build=$1
built=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

expected=$( (cd "$built" && find . -name '*.ttl' -o -name '*.so'; echo ./LICENSE) | sed 's|^\./||' | sort)
check() {  # check PREFIX LV2_FOLDER
  cmake --install "$build" --component lv2 --prefix "$1" >/dev/null
  local bundle=$2/morvel.lv2
  [ -d "$bundle" ] || { echo "FAIL: no bundle at $bundle"; find "$root"; exit 1; }
  actual=$(cd "$bundle" && find . -type f | sed 's|^\./||' | sort)
  if [ "$actual" != "$expected" ]; then
    echo "FAIL: $bundle holds"; echo "$actual"; echo "expected"; echo "$expected"; exit 1
  fi
  if objdump -h "$bundle"/*.so | grep -q '\.debug_'; then
    echo "FAIL: the libraries in $bundle carry debug information"; exit 1
  fi
  found=$(LV2_PATH=$2 lv2ls)
  [ "$found" = "urn:larkhollow:morvel
urn:larkhollow:morvel-stereo" ] || { echo "FAIL: lv2ls in $2 found '$found'"; exit 1; }
  echo "installed: $bundle ($(echo "$actual" | wc -l) files)"
}
check "$root/home/.lv2" "$root/home/.lv2"
check "$root/usr" "$root/usr/lib/lv2"
