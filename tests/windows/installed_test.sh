#!/usr/bin/env bash
# installed_test.sh WINE_RUN_ARCH WINE_PREFIX BUILD_DIR FOLDER REG_FILE TEST_PROGRAM:
# installs the build into the wine prefix's drive C: at FOLDER (the Windows
# path the install's REG_FILE names), imports that .reg file as a user
# would, and runs TEST_PROGRAM against the installed DLL.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
arch=$1 prefix=${MORVEL_WINEPREFIX:-$2} build=$3 folder=$4 reg_file=$5 program=$6
case $folder in
  [Cc]:\\*) ;;
  *) echo "installed_test.sh: $folder is not on drive C:" >&2; exit 2 ;;
esac
wine_run=("$here/../../scripts/wine-run.sh" "$arch" "$prefix")
destination="$prefix/drive_c/$(tr '\\' / <<<"${folder:3}")"
rm -rf "$destination"
cmake --install "$build" --prefix "$destination" >/dev/null
MORVEL_PLUGIN="$folder\\morvel.dll" "${wine_run[@]}" --registry-file "$destination/$reg_file" "$program"
rm -rf "$destination"
