#!/usr/bin/env bash
# The validator's full run on the Linux build: every check at full length,
# the real-time interposer preloaded (and required), an X server for the
# editor check (its own Xvfb when no $DISPLAY answers), and a soak of
# MORVEL_SOAK_SECONDS CPU seconds (120 unless set; longer runs locally).
# The seed: see scripts/validate-seed.sh.
set -euo pipefail
source scripts/validate-seed.sh
cmake --preset linux
cmake --build --preset linux
LD_PRELOAD="$PWD/build/linux/tests/validate/libmorvel_rt_interposer.so" \
  build/linux/tests/validate/morvel-validate --require-interposer --require-display --seconds "${MORVEL_SOAK_SECONDS:-120}" \
  $(validate_seed_args)
