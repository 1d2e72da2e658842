#!/usr/bin/env bash
# The whole Linux suite again under AddressSanitizer, LeakSanitizer and UBSan,
# then the validator's short run with its report (and seed) in the log; its
# editor check starts an Xvfb of its own when no $DISPLAY answers.
set -euo pipefail
source scripts/validate-seed.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake --preset asan
cmake --build --preset asan
scripts/clear-stale-jack.sh
ctest --preset asan -j "$(nproc)"
build/asan/tests/validate/morvel-validate --quick --seconds 10 --require-display $(validate_seed_args)
