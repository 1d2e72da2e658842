#!/usr/bin/env bash
# Sets up a fresh Debian machine and runs every test suite: each stage in
# scripts/ci/ in name order (Linux, sanitizers, Windows under wine, fuzzing).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

failed=()
for stage in scripts/ci/*.sh; do
  name=$(basename "$stage" .sh)
  echo "=== stage $name"
  start=$(date +%s)
  if bash "$stage"; then
    echo "=== stage $name passed in $(( $(date +%s) - start )) s"
  else
    echo "=== stage $name FAILED in $(( $(date +%s) - start )) s"
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "failed stages: ${failed[*]}"
  exit 1
fi
echo "all stages passed"
