#!/usr/bin/env bash
# Native Linux build and every Linux test suite.
set -euo pipefail
cmake --preset linux
cmake --build --preset linux
ctest --preset linux -j "$(nproc)"
