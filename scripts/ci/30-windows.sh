#!/usr/bin/env bash
# Both Windows DLLs with mingw-w64, and their tests under wine. Each target's
# tests run in a wine prefix this stage creates in a temporary folder and
# removes again; its CTest run recreates it at the start.
set -euo pipefail
scratch=$(mktemp -d)
remove_prefixes() {
  unset MORVEL_WINEPREFIX
  for arch in win32 win64; do
    [ -d "$scratch/$arch" ] && scripts/wine-run.sh "$arch" "$scratch/$arch" --remove
  done
  rm -rf "$scratch"
}
trap remove_prefixes EXIT

for preset in win32 win64; do
  start=$(date +%s)
  # The build runs the bank tool under wine, in the same prefix.
  export MORVEL_WINEPREFIX=$scratch/$preset
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$(nproc)"
  echo "$preset: built and tested in $(( $(date +%s) - start )) s"
done

# Both installers (their CTest runs built them) on one 64-bit Windows, in
# the win64 prefix.
start=$(date +%s)
tests/windows/side_by_side_test.sh "$scratch/win64" build/win32/morvel-*-win32-setup.exe \
  build/win32/tests/bank/factory_bank_test.exe build/win64/morvel-*-win64-setup.exe \
  build/win64/tests/bank/factory_bank_test.exe
scripts/wine-run.sh win64 "$scratch/win64" --wait
echo "installers side by side: $(( $(date +%s) - start )) s"
