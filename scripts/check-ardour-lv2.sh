#!/usr/bin/env bash
# check-ardour-lv2.sh BUNDLE_FOLDER FACTORY_SOURCE [SCRIPT]: Debian's Ardour,
# headless through ardour7-lua, loads the LV2 plug-in from BUNDLE_FOLDER onto a
# stereo track and runs the Lua SCRIPT in tests/lv2 (ardour_stereo_track.lua
# unless given). Ardour runs in a scratch home whose configuration shows its
# dummy audio backend.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config/ardour7"
cat > "$scratch/config/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML
bundles=$(cd "$1" && pwd)
names=$(sed -n 's/^\[\(.*\)\][[:space:]]*$/\1/p' "$2")
log=$scratch/ardour.log
HOME=$scratch XDG_CONFIG_HOME=$scratch/config LV2_PATH=$bundles MORVEL_ARDOUR_SESSION=$scratch/session \
  MORVEL_FACTORY_NAMES=$names timeout 120 ardour7-lua "$here/tests/lv2/${3:-ardour_stereo_track.lua}" >"$log" 2>&1 || true
grep '^ardour-lv2:' "$log" | grep -v '^ardour-lv2: presets:' || true
if ! grep -q '^ardour-lv2: ok$' "$log"; then
  tail -20 "$log"
  exit 1
fi
