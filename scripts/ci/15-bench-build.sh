#!/usr/bin/env bash
# Builds the benchmarks so they keep compiling; they are never run in CI.
set -euo pipefail
cmake --preset bench
cmake --build --preset bench -j "$(nproc)"
