#!/usr/bin/env bash
# The validator's full run on the Linux build: every check at full length,
# the real-time interposer preloaded (and required), and a soak of
# MORVEL_SOAK_SECONDS CPU seconds (120 unless set; longer runs locally).
# A fresh seed each time, printed in the report; MORVEL_VALIDATE_SEED repeats one.
set -euo pipefail
cmake --preset linux
cmake --build --preset linux
LD_PRELOAD="$PWD/build/linux/tests/validate/libmorvel_rt_interposer.so" \
  build/linux/tests/validate/morvel-validate --require-interposer --seconds "${MORVEL_SOAK_SECONDS:-120}" \
  ${MORVEL_VALIDATE_SEED:+--seed "$MORVEL_VALIDATE_SEED"}
