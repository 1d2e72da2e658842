# The product's registry value in a wine prefix, for the tests' shell
# scripts: sourced after setting wine_run (the wine-run.sh command with its
# architecture and prefix) and prefix.
product_key='HKLM\SOFTWARE\larkhollow\morvel Demo'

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
