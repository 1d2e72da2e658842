#!/usr/bin/env bash
# check-lv2-bundle.sh BUNDLE: every Turtle file of the bundle passes
# lv2_validate without an error or a warning.
set -euo pipefail
bundle=$1
mapfile -t files < <(find "$bundle" -name '*.ttl' | sort)
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no Turtle in $bundle"; exit 1; }
report=$(lv2_validate "${files[@]}" 2>&1) || { echo "$report"; echo "FAIL: lv2_validate"; exit 1; }
problems=$(echo "$report" | grep -Ev '^(Skipping file|Found 0 errors)' || true)
if [ -n "$problems" ] || ! echo "$report" | grep -q '^Found 0 errors'; then
  echo "$report" | grep -v '^Skipping file'
  echo "FAIL: lv2_validate reports problems"
  exit 1
fi
echo "$report" | grep '^Found' | sed "s|^|${#files[@]} files: |"
