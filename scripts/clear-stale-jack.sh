#!/usr/bin/env bash
# JACK keeps a registry of at most eight servers in /dev/shm and frees an
# entry only when a server of the same name starts again, so servers that a
# killed test run never stopped (each test names its own) fill it until no
# new one can start ("Too many servers already active"). With no JACK server
# running, nothing uses the registry or the segments beside it, and they can
# go; JACK creates them afresh.
set -euo pipefail
if pgrep -x jackd >/dev/null || pgrep -x jackdbus >/dev/null; then
  exit 0
fi
rm -rf /dev/shm/jack-shm-registry /dev/shm/jack-[0-9]* /dev/shm/jack_sem.* /dev/shm/jack_db-* /dev/shm/jack_*_[0-9]*_[0-9]* 2>/dev/null || true
