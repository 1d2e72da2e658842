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

# A cross build with no wine to run its programs builds its bank tool for
# this machine: its plug-in folder still holds the library and the same
# factory bank the win64 build wrote under wine.
start=$(date +%s)
bare=build/win64-no-emulator
cmake -S . -B "$bare" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/tests/windows/toolchain-win64-no-emulator.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_BUILD_TESTS=OFF
cmake --build "$bare"
[ -f "$bare/plugin-out/morvel.dll" ] || { echo "no emulator: no morvel.dll in the plug-in folder"; exit 1; }
cmp "$bare/plugin-out/LKH-morvel-default.fxb" build/win64/plugin-out/LKH-morvel-default.fxb
echo "win64 without an emulator: whole plug-in folder in $(( $(date +%s) - start )) s"

# Both installers (their CTest runs built them) on one 64-bit Windows, in
# the win64 prefix.
start=$(date +%s)
tests/windows/side_by_side_test.sh "$scratch/win64" build/win32/morvel-*-win32-setup.exe \
  build/win32/tests/bank/factory_bank_test.exe build/win64/morvel-*-win64-setup.exe \
  build/win64/tests/bank/factory_bank_test.exe
scripts/wine-run.sh win64 "$scratch/win64" --wait
echo "installers side by side: $(( $(date +%s) - start )) s"
