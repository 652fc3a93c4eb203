#!/bin/bash
# One fetch cycle of a four-module power unit (type 9) at 19200 baud: the
# handshake's fetch from the command byte to status 2, against the frame time
# (per module the "I0m" request, 6 characters, and the "i" answer, 44, at
# 0.52 ms a character) and a budget of that plus three 20 ms ticks a module
# (send, wait, evaluate).
set -eu
bin=$(cd "${1:-build}" && pwd)/bin
rounds=${ROUNDS:-20}
scenario=$(mktemp /tmp/power-bench.XXXXXX)
sim_pid=
bus_pid=
stop_all() {
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  wait 2>/dev/null
  rm -f "$scenario"
  return 0
}
trap stop_all EXIT
printf 'unit 1\ntype 9\nserial 900\nmodules 4\n' > "$scenario"

"$bin/nrvseg" create >/dev/null
"$bin/unitsim" "$scenario" >/dev/null &
sim_pid=$!
for _ in $(seq 200); do [ -S /var/run/unitsim.ctl ] && break; sleep 0.02; done
"$bin/unitbus" >/dev/null 2>&1 &
bus_pid=$!
"$bin/nrvseg" wait 'client_slots[1]+28' u32 "$bus_pid" 10 >/dev/null
"$bin/handshake" 1 fetch >/dev/null

times=()
for _ in $(seq "$rounds"); do
  "$bin/handshake" 1 idle >/dev/null
  times+=("$("$bin/handshake" 1 fetch)")
done
printf "%-8s %8s %8s %8s %9s %9s\n" unit mean_ms min_ms max_ms frames_ms budget_ms
printf "%s\n" "${times[@]}" | awk -v c="$(awk 'BEGIN { printf "%.4f", 10000 / 19200 }')" '
  { s += $1; if (NR == 1 || $1 < lo) lo = $1; if ($1 > hi) hi = $1 }
  END { f = 4 * (6 + 44) * c; printf "%-8s %8.1f %8.1f %8.1f %9.1f %9.1f\n", "type 9", s / NR, lo, hi, f, f + 4 * 3 * 20 }'
