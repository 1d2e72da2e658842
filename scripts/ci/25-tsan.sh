#!/usr/bin/env bash
# The suites where threads meet (the editor against the audio thread, the
# effect's shared parameters) under ThreadSanitizer.
set -euo pipefail
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan -j "$(nproc)" -R '^(Editor|Gui|ValueConverters)'
