#!/usr/bin/env bash
# check-jalv-sync.sh BUNDLE_FOLDER [PLUGIN_URI]: Debian's jalv runs the LV2
# plug-in (the mono one unless named) from BUNDLE_FOLDER with its LFO synced,
# on a JACK server with the dummy driver whose transport jack_transport rolls
# at 120 BPM as timebase master.
# jalv's console reports the Current Cutoff output when asked ("monitors"),
# and the sweep's period, timed by the clock the dummy driver keeps, must be
# the division's: one beat, half a second.
set -euo pipefail
bundles=$(cd "$1" && pwd)
plugin=${2:-urn:larkhollow:morvel}
scratch=$(mktemp -d)
# One server name per build tree: JACK keeps a server that did not end
# cleanly in its registry of eight until one of the same name starts again.
server=morvel-sync-$(printf %s "$bundles" | cksum | cut -d' ' -f1)
export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1 LV2_PATH=$bundles
pids=()
# jack_transport is told to exit, and the server stopped after it: a server
# stopped while a client still holds on ends without leaving the registry.
finish() {
  { echo exit >&3; exec 3>&-; } 2>/dev/null || true
  [ -n "${transport:-}" ] && wait "$transport" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT

jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 >"$scratch/jackd.log" 2>&1 &
pids+=($!)
jack_wait -w -t 10 >/dev/null || { echo "FAIL: the JACK server does not start"; cat "$scratch/jackd.log"; exit 1; }
mkfifo "$scratch/transport-commands"
timeout 60 jack_transport <"$scratch/transport-commands" >"$scratch/transport.log" 2>&1 &
transport=$!
exec 3>"$scratch/transport-commands"
printf 'master\ntempo 120\nplay\n' >&3

# Ten seconds of questions, one every 10 ms; the answers timed as they come.
(sleep 1; for _ in $(seq 1000); do echo monitors; sleep 0.01; done) |
  timeout 20 stdbuf -oL jalv -p -c sync=1 -c division=1 -c lfo_type=0.25 -c min_freq=0.2 -c max_freq=0.8 \
    -c detect_vol=1 "$plugin" 2>&1 |
  while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done >"$scratch/jalv.log" || true

# Rises of the triangle through the middle of its range, each placed between
# the two reports around it, and the time from each to the next. The median
# of those is the period: a cycle the loaded machine ran late (the dummy
# driver then catches up) stretches one time and shrinks the next.
awk '$2 == ">" && $3 == "current_cutoff" {
       t = $1; c = $5
       if (seen && last < 0.5 && c >= 0.5) {
         rise = lastT + (t - lastT) * (0.5 - last) / (c - last)
         if (rises++) print rise - previous
         previous = rise
       }
       seen = 1; last = c; lastT = t
     }' "$scratch/jalv.log" | sort -n >"$scratch/periods"
awk -v expected=0.5 -v plugin="$plugin" '
  { period[NR] = $1 }
  END {
    if (NR < 4) { print "FAIL: the synced sweep does not move (" NR " cycles)"; exit 1 }
    median = NR % 2 ? period[(NR + 1) / 2] : (period[NR / 2] + period[NR / 2 + 1]) / 2
    printf "jalv-sync: " plugin ", division 1/4 at 120 BPM: period %.4f s (median of %d cycles, %.4f to %.4f), %.4f s expected (%+.2f %%)\n",
           median, NR, period[1], period[NR], expected, (median / expected - 1) * 100
    if (median / expected - 1 > 0.01 || 1 - median / expected > 0.01) { print "FAIL: off by more than 1 %"; exit 1 }
    print "jalv-sync: ok"
  }' "$scratch/periods" || { tail -5 "$scratch/jalv.log"; cat "$scratch/transport.log"; exit 1; }
