# Installing the effect in a wine prefix and checking what that left, for
# the tests' shell scripts: sourced after setting wine_run (the wine-run.sh
# command with its architecture and prefix) and prefix.
product_key='HKLM\SOFTWARE\larkhollow\morvel Demo'

fail() { echo "FAIL: $*" >&2; exit 1; }

# bytes TEXT: its length in bytes (of UTF-8), whatever the locale.
bytes() { printf %s "$1" | wc -c; }
# repeat TEXT COUNT
repeat() { local i; for ((i = 0; i < $2; i++)); do printf %s "$1"; done; }

# The Unix path of a Windows path on drive C:.
on_drive_c() { echo "$prefix/drive_c/$(tr '\\' / <<<"${1:3}")"; }

# Holds the prefix's registry for this script alone (as wine-run.sh does for
# one program), starting with no value in the views given.
# hold_registry BITS...
hold_registry() {
  exec 8>"$prefix.registry.lock"
  flock 8
  local bits
  for bits in "$@"; do delete_value "$bits"; done
}
# delete_value BITS
delete_value() { "${wine_run[@]}" reg delete "$product_key" "/reg:$1" /f >/dev/null 2>&1 || true; }

# The value "path" as a .reg file writes it (quoted, backslashes doubled) in
# the BITS-bit view, or nothing. reg query shows non-ASCII letters as "?";
# an export is UTF-16 and exact.
# registry_value BITS
registry_value() {
  local export="$prefix/drive_c/morvel-value.reg"
  rm -f "$export"
  "${wine_run[@]}" reg export "$product_key" 'C:\morvel-value.reg' "/reg:$1" /y >/dev/null 2>&1 || return 0
  iconv -f UTF-16LE -t UTF-8 "$export" | tr -d '\r' | sed -n 's/^"path"=//p'
  rm -f "$export"
}

# The text registry_value gives for FOLDER.
# reg_text FOLDER
reg_text() { local escaped=${1//\\/\\\\}; echo "\"$escaped\""; }

# expect_value BITS FOLDER
expect_value() {
  local value
  value=$(registry_value "$1")
  [ "$value" = "$(reg_text "$2")" ] || fail "the $1-bit view holds ${value:-no value}, not $(reg_text "$2")"
}

# Runs SETUP silently for FOLDER. /D= must come last and unquoted, which
# only a command line passed whole through cmd gives; a copy on drive C:
# keeps spaces out of that line.
# silent_install SETUP FOLDER
silent_install() {
  cp "$1" "$prefix/drive_c/morvel-setup.exe"
  local status=0
  "${wine_run[@]}" cmd /c "C:\\morvel-setup.exe /S /D=$2" || status=$?
  rm -f "$prefix/drive_c/morvel-setup.exe"
  return $status
}

# has_entry BITS: Apps & features lists the effect of that width.
has_entry() {
  "${wine_run[@]}" reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\morvel-$1-bit" \
    /v UninstallString "/reg:$1" >/dev/null 2>&1
}

# Runs FOLDER's uninstaller, which leaves neither its files (nor FOLDER)
# nor the BITS-bit value nor the entry. It runs from a copy of itself and
# returns at once: what it removes is polled for, to a deadline.
# uninstall BITS FOLDER
uninstall() {
  local installed
  installed=$(on_drive_c "$2")
  "${wine_run[@]}" "$2\\uninstall.exe" /S
  for _ in $(seq 60); do
    [ ! -e "$installed" ] && [ -z "$(registry_value "$1")" ] && ! has_entry "$1" && return 0
    sleep 0.5
  done
  [ ! -e "$installed" ] || fail "the uninstaller left $(ls "$installed" | tr '\n' ' ')"
  [ -z "$(registry_value "$1")" ] || fail "the uninstaller left the registry value"
  fail "the uninstaller left the Apps & features entry"
}

# Loads the DLL installed in FOLDER with TEST_PROGRAM: its factory bank,
# and no message box.
# load_installed FOLDER TEST_PROGRAM
load_installed() {
  MORVEL_PLUGIN="$1\\morvel.dll" "${wine_run[@]}" "$2" --gtest_filter=FactoryBank.LoadsThroughThePluginWithoutAMessage
}
