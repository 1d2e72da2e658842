#!/usr/bin/env bash
# A new user's first commands on a fresh clone of this checkout, as the
# README gives them: scripts/render.sh renders the demo through the factory
# programs without an error line, and scripts/render.sh --list names them.
set -euo pipefail
root=$PWD
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git clone --quiet "$root" "$scratch/morvel"
cd "$scratch/morvel"

fail() {
  cat "$scratch"/*.log
  echo "first run: $1"
  exit 1
}
# stdout and stderr together: whatever the user sees.
scripts/render.sh >"$scratch/render.log" 2>&1 || fail "scripts/render.sh failed"
scripts/render.sh --list >"$scratch/list.log" 2>&1 || fail "scripts/render.sh --list failed"
! grep -i 'error' "$scratch"/*.log || fail "the lines above are errors"
grep -q '^morvel-render: wrote .*morvel-demo.wav$' "$scratch/render.log" && [ -s morvel-demo.wav ] ||
  fail "no demo written"

expected=$(sed -n 's/^\[\(.*\)\]$/\1/p' resources/factory-bank.txt)
count=$(wc -l <<<"$expected")
listed=$(sed -n '/^programs:$/,$ s/^ *[0-9][0-9]*  //p' "$scratch/list.log" | head -n "$count")
[ "$listed" = "$expected" ] || fail "--list does not name the factory programs"
echo "first run: demo rendered ($(stat -c %s morvel-demo.wav) bytes), the $count factory programs listed"
