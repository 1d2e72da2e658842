#!/usr/bin/env bash
# check-dll.sh OBJDUMP DLL: the DLL's only export is main, and it imports
# from system DLLs only, so it loads with nothing installed beside it.
set -euo pipefail
objdump=$1 dll=$2
table=$("$objdump" -p "$dll")

exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" | awk 'NR > 1 && NF { print $NF }')
echo "exports: $(echo $exports | cut -c1-200)"
if [ "$exports" != main ]; then
  echo "FAIL: the exports must be exactly main" >&2
  exit 1
fi

imports=$(awk '/DLL Name:/ { print $3 }' <<<"$table")
echo "imports: $(echo $imports)"
[ -n "$imports" ] || { echo "FAIL: no import table found" >&2; exit 1; }
system='^(kernel32|user32|gdi32|advapi32|msvcrt|msimg32|shell32|ole32|oleaut32|comdlg32|comctl32|winmm|uxtheme|version|shlwapi|api-ms-win-[a-z0-9-]+)\.dll$'
foreign=$(tr 'A-Z' 'a-z' <<<"$imports" | grep -Ev "$system" || true)
if [ -n "$foreign" ]; then
  echo "FAIL: imports from non-system DLLs: $(echo $foreign)" >&2
  exit 1
fi
