#!/usr/bin/env bash
# side_by_side_test.sh WINE_PREFIX SETUP32 TEST_PROGRAM32 SETUP64 TEST_PROGRAM64:
# both installers on one 64-bit Windows (WINE_PREFIX, a win64 prefix), each
# into a folder of its own under its Program Files folder. Each registry view
# names its own DLL's folder, each DLL loads with its factory bank, and
# uninstalling the 32-bit one leaves the 64-bit one as it was.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$1 setup32=$2 program32=$3 setup64=$4 program64=$5
wine_run=("$here/../../scripts/wine-run.sh" win64 "$prefix")
source "$here/wine_install.sh"
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
folder32='C:\Program Files (x86)\Müller Ørsted Tëst Жλ\morvel'
folder64='C:\Program Files\Müller Ørsted Tëst Жλ\morvel'

hold_registry 32 64
trap 'rm -rf "$(dirname "$(on_drive_c "$folder32")")" "$(dirname "$(on_drive_c "$folder64")")"' EXIT
silent_install "$setup64" "$folder64" || fail "the 64-bit install failed"
silent_install "$setup32" "$folder32" || fail "the 32-bit install failed"
expect_value 64 "$folder64"
expect_value 32 "$folder32"
load_installed "$folder32" "$program32"
load_installed "$folder64" "$program64"

uninstall 32 "$folder32"
expect_value 64 "$folder64"
has_entry 64 || fail "uninstalling the 32-bit effect removed the 64-bit one's entry"
load_installed "$folder64" "$program64"
uninstall 64 "$folder64"
echo "both installed side by side, loaded and uninstalled"
