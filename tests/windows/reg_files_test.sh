#!/usr/bin/env bash
# reg_files_test.sh WINE_RUN_ARCH WINE_PREFIX NATIVE_REG NATIVE_FOLDER WOW64_REG WOW64_FOLDER:
# on 64-bit Windows, the .reg files of the two DLLs, imported one after the
# other as a user with both would, each set its own view's value to its own
# folder, letter for letter, whatever the letters.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
arch=$1 prefix=${MORVEL_WINEPREFIX:-$2} native_reg=$3 native_folder=$4 wow64_reg=$5 wow64_folder=$6
wine_run=("$here/../../scripts/wine-run.sh" "$arch" "$prefix")
source "$here/wine_install.sh"

for file in "$native_reg" "$wow64_reg"; do
  [ "$(head -c 2 "$file" | od -An -tx1 | tr -d ' ')" = fffe ] || fail "$file has no UTF-16LE byte-order mark"
  [ "$(iconv -f UTF-16 -t UTF-8 "$file" | head -1 | tr -d '\r')" = "Windows Registry Editor Version 5.00" ] ||
    fail "$file does not start with the version 5 header"
done

hold_registry 32 64
"${wine_run[@]}" regedit /S "$native_reg"
"${wine_run[@]}" regedit /S "$wow64_reg"
expect_value 64 "$native_folder"
expect_value 32 "$wow64_folder"
delete_value 32
delete_value 64
echo "each view names its own folder"
