#!/usr/bin/env bash
# Where threads meet, under ThreadSanitizer: the editor against the audio
# thread, the kit, program names set and read from two threads, and the
# validator's thread check (automation from the audio thread, a second thread
# switching programs during processing, a third holding the editor open),
# whose report goes into the log with its seed.
set -euo pipefail
source scripts/validate-seed.sh
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan -j "$(nproc)" -R '^(Editor|Gui|PanelStrip|ValueConverters|ProgramNames)'
build/tsan/tests/validate/morvel-validate --check threads $(validate_seed_args)
