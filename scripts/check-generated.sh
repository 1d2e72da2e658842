#!/usr/bin/env bash
# check-generated.sh COMMITTED TOOL ARGS...: the committed file is what the
# tool writes now (TOOL ARGS... OUT, into a scratch file). A stale copy fails
# with the difference and the command that regenerates it.
set -euo pipefail
committed=$1
shift
# The scratch file keeps the committed one's extension, which may pick the format.
scratch=$(mktemp --suffix=".${committed##*.}")
trap 'rm -f "$scratch" "$scratch.diff"' EXIT
"$@" "$scratch"
if ! diff -u "$committed" "$scratch" >"$scratch.diff"; then
  head -n 200 "$scratch.diff"
  echo "FAIL: $committed is stale; regenerate it with: cmake --build --preset linux --target docs"
  exit 1
fi
echo "$committed is current"
