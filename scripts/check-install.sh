#!/usr/bin/env bash
# check-install.sh BUILD_DIR FILE...: `cmake --install` of the build lays out
# exactly these files, in one folder, its libraries without debug information
# ($OBJDUMP, default objdump, reads their sections).
set -euo pipefail
build=$1
shift
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cmake --install "$build" --prefix "$folder" >/dev/null
actual=$(cd "$folder" && find . -mindepth 1 | sed 's|^\./||' | sort)
expected=$(printf '%s\n' "$@" | sort)
if [ "$actual" != "$expected" ]; then
  echo "FAIL: installed"; echo "$actual"; echo "expected"; echo "$expected"
  exit 1
fi
for file in "$@"; do [ -s "$folder/$file" ] || { echo "FAIL: $file is empty" >&2; exit 1; }; done
for library in "$folder"/*.so "$folder"/*.dll; do
  [ -e "$library" ] || continue
  if "${OBJDUMP:-objdump}" -h "$library" | grep -q '\.debug_'; then
    echo "FAIL: $(basename "$library") carries debug information"
    exit 1
  fi
done
echo "installed: $(echo $actual) ($(du -k "$folder" | cut -f1) kB)"
