#!/usr/bin/env bash
# install-deps.sh [render|all]: installs the Debian packages the project
# needs. render: only what building the plug-in and morvel-render takes
# (scripts/deps/build.txt and render.txt), for a first run; all (the
# default): the union of every list in scripts/deps/, for the tests too.
# Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-all}" in
  render) lists=(scripts/deps/build.txt scripts/deps/render.txt) ;;
  all) lists=(scripts/deps/*.txt) ;;
  *) echo "usage: scripts/install-deps.sh [render|all]" >&2; exit 2 ;;
esac

packages=$(cat "${lists[@]}" | sed -e 's/#.*//' | tr -s ' \t' '\n' | sort -u | grep -v '^$')
missing=()
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
