#!/usr/bin/env bash
# The Linux plug-in exports exactly the two entry symbols hosts look for.
set -euo pipefail
exported=$(nm -D --defined-only "$1" | awk '{print $3}' | sort | tr '\n' ' ')
if [ "$exported" != "VSTPluginMain main " ]; then
  echo "unexpected dynamic symbols: $exported"
  exit 1
fi
echo "exports: $exported"
