#!/usr/bin/env bash
# installer_test.sh WINE_RUN_ARCH WINE_PREFIX BITS LIMIT SETUP STAGE TEST_PROGRAM:
# the installer's round trip as an unattended setup does it. SETUP installs
# silently into a folder with spaces and non-ASCII letters, which then holds
# exactly the files of STAGE (the build's `cmake --install`) but the .reg
# files, and an uninstaller; the registry value in the BITS-bit view names
# the folder and Apps & features lists the effect; TEST_PROGRAM loads the
# installed DLL with its factory bank and no message. The uninstaller then
# leaves neither files nor the value nor the entry, unless a later install
# elsewhere owns them. A folder longer than the
# plug-in reads (LIMIT bytes of UTF-8) is refused with nothing installed. Wine
# runs every program as an administrator, so the request for those rights is
# read in SETUP's manifest.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
arch=$1 prefix=${MORVEL_WINEPREFIX:-$2} bits=$3 limit=$4 setup=$5 stage=$6 program=$7
wine_run=("$here/../../scripts/wine-run.sh" "$arch" "$prefix")
source "$here/wine_install.sh"
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
# The folder is as long as the plug-in reads: LIMIT bytes of UTF-8.
parent='C:\Program Files\Müller Ørsted Tëst Жλ'
folder="$parent\\morvel $(repeat x $(( limit - $(bytes "$parent\\morvel ") )))"
[ "$(bytes "$folder")" -eq "$limit" ] || fail "a folder of $limit bytes was wanted, not $(bytes "$folder")"
too_long_parent='C:\morvel too long'

grep -aq 'requestedExecutionLevel level="requireAdministrator"' "$setup" ||
  fail "$setup does not ask for administrator rights"

hold_registry "$bits"
trap 'rm -rf "$(on_drive_c "$parent")" "$(on_drive_c "$too_long_parent")"' EXIT

# Refused, with nothing installed: one byte more than the plug-in reads, in
# ASCII and in letters of two bytes each (fewer letters than LIMIT).
room=$(( limit - $(bytes "$too_long_parent\\") ))
for too_long in "$too_long_parent\\$(repeat x $(( room + 1 )))" "$too_long_parent\\$(repeat ж $(( room / 2 + 1 )))"; do
  [ "$(bytes "$too_long")" -gt "$limit" ] || fail "$too_long is not longer than $limit bytes"
  if silent_install "$setup" "$too_long"; then fail "a folder of $(bytes "$too_long") bytes was accepted"; fi
  [ ! -e "$(on_drive_c "$too_long")" ] || fail "files were installed into a folder too long"
  [ -z "$(registry_value "$bits")" ] || fail "the registry value was written for a folder too long"
done

silent_install "$setup" "$folder" || fail "the silent install into $folder failed"
installed=$(on_drive_c "$folder")
stage_files=$(cd "$stage" && ls | grep -v '\.reg$')
expected=$(printf '%s\nuninstall.exe\n' "$stage_files" | sort)
[ "$(cd "$installed" && ls | sort)" = "$expected" ] ||
  fail "installed: $(ls "$installed" | tr '\n' ' '), expected: $(tr '\n' ' ' <<<"$expected")"
for file in $stage_files; do
  cmp -s "$stage/$file" "$installed/$file" || fail "the installed $file differs from the build's"
done
expect_value "$bits" "$folder"
has_entry "$bits" || fail "Apps & features has no entry"

load_installed "$folder" "$program"
uninstall "$bits" "$folder"
echo "installed, loaded and uninstalled in $folder"

# Installed again elsewhere, the first folder's uninstaller leaves the value
# and the entry, which name the second. It runs in place here (_?=), so it
# has finished when it returns; it cannot remove itself then.
first='C:\morvel-first' second='C:\morvel-second'
trap 'rm -rf "$(on_drive_c "$parent")" "$(on_drive_c "$first")" "$(on_drive_c "$second")"' EXIT
silent_install "$setup" "$first" || fail "the silent install into $first failed"
silent_install "$setup" "$second" || fail "the silent install into $second failed"
"${wine_run[@]}" "$first\\uninstall.exe" /S "_?=$first"
[ "$(ls "$(on_drive_c "$first")")" = uninstall.exe ] || fail "the first folder's uninstaller left its files"
expect_value "$bits" "$second"
has_entry "$bits" || fail "uninstalling the first folder removed the second's entry"
uninstall "$bits" "$second"
echo "the second install outlived the first one's uninstall"
