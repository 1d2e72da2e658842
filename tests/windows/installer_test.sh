#!/usr/bin/env bash
# installer_test.sh WINE_RUN_ARCH WINE_PREFIX BITS LIMIT SETUP STAGE TEST_PROGRAM:
# the installer's round trip as an unattended setup does it. SETUP installs
# silently into a folder with spaces and non-ASCII letters, which then holds
# exactly the files of STAGE (the build's `cmake --install`) but the .reg
# files, and an uninstaller; the registry value in the BITS-bit view names
# the folder and Apps & features lists the effect; TEST_PROGRAM loads the
# installed DLL with its factory bank and no message. The uninstaller then
# leaves neither files nor the value nor the entry. A folder longer than the
# plug-in reads (LIMIT characters) is refused with nothing installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
arch=$1 prefix=${MORVEL_WINEPREFIX:-$2} bits=$3 limit=$4 setup=$5 stage=$6 program=$7
wine_run=("$here/../../scripts/wine-run.sh" "$arch" "$prefix")
source "$here/wine_registry.sh"
entry_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\morvel-$bits-bit"
parent='C:\Program Files\Müller Ørsted Tëst'
folder="$parent\\morvel"
too_long_parent='C:\morvel too long'

fail() { echo "FAIL: $*" >&2; exit 1; }
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
on_drive_c() { echo "$prefix/drive_c/$(tr '\\' / <<<"${1:3}")"; }

hold_registry "$bits"
cleanup() { rm -rf "$(on_drive_c "$parent")" "$(on_drive_c "$too_long_parent")" "$prefix/drive_c/morvel-setup.exe"; }
trap cleanup EXIT

# /D= must come last and unquoted, which only a command line passed whole
# through cmd gives; a copy on drive C: keeps spaces out of that line.
cp "$setup" "$prefix/drive_c/morvel-setup.exe"
silent_install() { "${wine_run[@]}" cmd /c "C:\\morvel-setup.exe /S /D=$1"; }

has_entry() { "${wine_run[@]}" reg query "$entry_key" /v UninstallString "/reg:$bits" >/dev/null 2>&1; }

# Refused: one character more than the plug-in reads.
too_long="$too_long_parent\\$(printf 'x%.0s' $(seq $(( limit - ${#too_long_parent} ))))"
[ ${#too_long} -eq $(( limit + 1 )) ] || fail "a folder of $(( limit + 1 )) characters was wanted, not ${#too_long}"
if silent_install "$too_long"; then fail "a folder of ${#too_long} characters was accepted"; fi
[ ! -e "$(on_drive_c "$too_long")" ] || fail "files were installed into a folder too long"
[ -z "$(registry_value "$bits")" ] || fail "the registry value was written for a folder too long"

silent_install "$folder" || fail "the silent install into $folder failed"
installed=$(on_drive_c "$folder")
stage_files=$(cd "$stage" && ls | grep -v '\.reg$')
expected=$(printf '%s\nuninstall.exe\n' "$stage_files" | sort)
[ "$(cd "$installed" && ls | sort)" = "$expected" ] ||
  fail "installed: $(ls "$installed" | tr '\n' ' '), expected: $(tr '\n' ' ' <<<"$expected")"
for file in $stage_files; do
  cmp -s "$stage/$file" "$installed/$file" || fail "the installed $file differs from the build's"
done
value=$(registry_value "$bits")
[ "$value" = "$(reg_text "$folder")" ] || fail "the registry value is $value, not $(reg_text "$folder")"
has_entry || fail "Apps & features has no entry"

MORVEL_PLUGIN="$folder\\morvel.dll" "${wine_run[@]}" "$program" \
  --gtest_filter=FactoryBank.LoadsThroughThePluginWithoutAMessage

# The uninstaller runs from a copy of itself and returns at once: what it
# removes is polled for, to a deadline.
"${wine_run[@]}" "$folder\\uninstall.exe" /S
uninstalled() { [ ! -e "$installed" ] && [ -z "$(registry_value "$bits")" ] && ! has_entry; }
for _ in $(seq 60); do uninstalled && break; sleep 0.5; done
[ ! -e "$installed" ] || fail "the uninstaller left $(ls "$installed" | tr '\n' ' ')"
[ -z "$(registry_value "$bits")" ] || fail "the uninstaller left the registry value"
! has_entry || fail "the uninstaller left the Apps & features entry"
echo "installed, loaded and uninstalled in $folder"
