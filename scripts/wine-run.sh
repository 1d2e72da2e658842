#!/usr/bin/env bash
# Runs Windows programs of the win32 and win64 builds under wine, without an
# X server, each build in a wine prefix of its own.
#
#   wine-run.sh ARCH PREFIX PROGRAM [ARGS...]  run PROGRAM (created on first use)
#   wine-run.sh ARCH PREFIX REGISTRY PROGRAM [ARGS...]
#                                              set the product's registry value
#                                              first, and keep others from
#                                              changing it while PROGRAM runs
#   wine-run.sh ARCH PREFIX --fresh            delete PREFIX and create it anew, with
#                                              a server that stays until --wait (a
#                                              test run's set-up and clean-up)
#   wine-run.sh ARCH PREFIX --wait             stop PREFIX's server and whatever runs in it
#   wine-run.sh ARCH PREFIX --remove           stop, then delete PREFIX
#
# ARCH is win32 or win64. In a win64 prefix programs run with the 64-bit
# loader, so reg and regedit write the registry view 64-bit programs read.
# REGISTRY is one of
#   --registry FOLDER       the value "path" is FOLDER, a Windows path
#   --registry-file FILE    regedit imports FILE, a .reg file
#   --no-registry           the product's key does not exist
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: wine-run.sh win32|win64 PREFIX PROGRAM [ARGS...] | --fresh | --wait | --remove" >&2; exit 2; }
# MORVEL_WINEPREFIX, when set, replaces PREFIX: a CI stage puts the prefix
# in a temporary folder of its own.
arch=$1 prefix=${MORVEL_WINEPREFIX:-$2}
shift 2
case $arch in
  win32) loader=wine view=/reg:32 ;;
  win64) loader=/usr/lib/wine/wine64 view=/reg:64; [ -x "$loader" ] || loader=wine ;;
  *) echo "wine-run.sh: unknown architecture $arch" >&2; exit 2 ;;
esac

export WINEARCH=$arch WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# wineserver -w starts a server of its own when none runs, which then waits
# forever: look for the prefix's server first. It works in a folder named
# after the prefix's device and inode. A server that is exiting has no
# folder in /proc any more but may still be saving the prefix's registry;
# it counts as "exiting", whichever prefix it served. The state's third field
# tells a zombie, which has finished.
server_state() {
  local tag= pid cwd
  [ -d "$prefix" ] && tag=$(printf 'server-%x-%x' $(stat -c '%d %i' "$prefix"))
  local state=none
  for pid in $(pgrep wineserver || true); do
    cwd=$(readlink "/proc/$pid/cwd" 2>/dev/null || true)
    if [ -z "$cwd" ]; then
      # A zombie is done; one still alive is not.
      [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" = Z ] || state=exiting
    elif [ -n "$tag" ] && [ "$(basename "$cwd")" = "$tag" ]; then
      echo running
      return
    fi
  done
  echo $state
}

# A server that stays until it is stopped: one that may end by itself first
# tells the prefix's system processes to exit and, seconds later, kills
# every process in the prefix, a test that has just started included. Its
# descriptors are closed, so that it holds neither a lock nor a test's output.
start_server() { wineserver -p </dev/null >/dev/null 2>&1 8>&- 9>&-; }

# Stops the prefix's server and any program left in it; -w alone would wait
# forever for a server that stays.
stop_server() {
  local tries
  for tries in $(seq 200); do
    case $(server_state) in
      none) return 0 ;;
      running) wineserver -k 2>/dev/null || true; sleep 0.1 ;;
      exiting) sleep 0.1 ;;
    esac
  done
  echo "wine-run.sh: the wine server of $prefix does not end" >&2
  return 1
}

# Returns non-zero on the first step that fails, its output on stderr.
create_prefix() {
  mkdir -p "$(dirname "$prefix")"
  wineboot -i >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; return 1; }
  # The null driver gives windows and painting with no display at all.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null || return 1
  # A crashing test ends at once instead of waiting in the debugger.
  "$loader" reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null ||
    return 1
  wineserver -w
  touch "$prefix/.ready"
}

# Tests run in parallel: one of them creates the prefix, the others wait.
with_lock() {
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  "$@"
  flock -u 9
  exec 9>&-
}

# A server still saving the old prefix spoils the new one (kernel32.dll does
# not load, or the folder refuses deletion); should one slip past the wait,
# the next try starts over.
fresh() {
  local attempt
  for attempt in 1 2 3; do
    stop_server
    if rm -rf "$prefix" && create_prefix; then return 0; fi
    echo "wine-run.sh: creating $prefix failed (attempt $attempt)" >&2
    sleep 1
  done
  return 1
}
ensure() { [ -f "$prefix/.ready" ] || fresh; }
# A test run's prefix: its server stays until the run's clean-up (--wait).
fresh_with_server() { fresh && start_server; }

product_key='HKLM\SOFTWARE\larkhollow\morvel Demo'

# Runs a Windows program. The system processes (services, devices, desktop)
# that a program starts outlive it in a server that stays, and keep the
# descriptors they inherited: given the caller's pipe, they would keep it open
# and the caller (CTest, ninja) waiting. So, unless it writes to a terminal,
# the program writes into files, shown once it has ended. Locks are not
# passed on either.
run_program() {
  if [ -t 1 ] && [ -t 2 ]; then
    "$loader" "$@" 8>&- 9>&-
    return
  fi
  local output status=0
  output=$(mktemp -d)
  "$loader" "$@" </dev/null >"$output/out" 2>"$output/err" 8>&- 9>&- || status=$?
  cat "$output/out"
  cat "$output/err" >&2
  rm -rf "$output"
  return $status
}

# Runs with the registry lock held.
set_registry() {
  case $1 in
    --registry) run_program reg add "$product_key" /v path /d "$2" $view /f >/dev/null ;;
    --registry-file) run_program regedit /S "$2" ;;
    --no-registry) run_program reg delete "$product_key" $view /f >/dev/null 2>&1 || true ;;
  esac
}

run_with_registry() {
  local option=$1 value=
  shift
  [ "$option" = --no-registry ] || { value=$1; shift; }
  exec 8>"$prefix.registry.lock"
  flock 8
  set_registry "$option" "$value"
  run_program "$@"
}

case $1 in
  --registry | --registry-file | --no-registry)
    with_lock ensure
    run_with_registry "$@"
    ;;
  --fresh) with_lock fresh_with_server ;;
  --wait) stop_server ;;
  --remove) with_lock stop_server; rm -rf "$prefix" "$prefix.lock" "$prefix.registry.lock" "$prefix.log" ;;
  *)
    with_lock ensure
    run_program "$@"
    ;;
esac
