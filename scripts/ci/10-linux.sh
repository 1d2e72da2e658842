#!/usr/bin/env bash
# Native Linux build and every Linux test suite.
set -euo pipefail
cmake --preset linux
cmake --build --preset linux
scripts/clear-stale-jack.sh
ctest --preset linux -j "$(nproc)"
