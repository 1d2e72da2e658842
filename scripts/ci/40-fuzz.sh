#!/usr/bin/env bash
# Fuzzes the factory bank loader for about a minute from a fresh seed corpus;
# any crash, sanitizer report, leak or timeout fails the stage.
set -euo pipefail
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"

out=build/fuzz/fuzz-run
rm -rf "$out"
mkdir -p "$out/seeds" "$out/corpus" "$out/artifacts"
build/fuzz/tests/fuzz/morvel_bank_seeds "$out/seeds"

start=$(date +%s)
status=0
build/fuzz/tests/fuzz/morvel_bank_fuzz -max_total_time=60 -timeout=10 -print_final_stats=1 \
  -dict=tests/fuzz/bank.dict -artifact_prefix="$out/artifacts/" \
  "$out/corpus" "$out/seeds" >"$out/log" 2>&1 || status=$?
seconds=$(( $(date +%s) - start ))

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/log" | tail -n 1)
corpus=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$out/log" | tail -n 1 | cut -d' ' -f2)
echo "fuzz: ${executions:-?} executions in ${seconds} s, corpus ${corpus:-?} (inputs/bytes)," \
     "$(ls "$out/seeds" | wc -l) seeds, $(ls "$out/corpus" | wc -l) new inputs"

findings=$(ls "$out/artifacts" | wc -l)
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
  tail -n 60 "$out/log"
  echo "fuzz: FAILED (exit status $status, $findings findings in $out/artifacts)"
  exit 1
fi
