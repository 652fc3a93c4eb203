#!/bin/bash
# One fetch cycle of a four-module power unit (type 9, line 1 of power.scn
# with four modules, at 19200 baud): the handshake's fetch from the command
# byte to status 2, against the frame time (per module the "I0m" request, 6
# characters, and the "i" answer, 44, at 0.52 ms a character) and a budget of
# that plus three 20 ms ticks a module (send, wait, evaluate).
set -eu
unitbus_scenario=power.scn
. "$(dirname "$0")/unitbus_lib"
rounds=${ROUNDS:-20}
"$bin/unitsim" set 1 modules 4 , pace line >/dev/null
handshake 1 idle >/dev/null
handshake 1 fetch >/dev/null

times=()
for _ in $(seq "$rounds"); do
  handshake 1 idle >/dev/null
  times+=("$(handshake 1 fetch)")
done
printf "%-8s %8s %8s %8s %9s %9s\n" unit mean_ms min_ms max_ms frames_ms budget_ms
printf "%s\n" "${times[@]}" | awk -v c="$(awk 'BEGIN { printf "%.4f", 10000 / 19200 }')" '
  { s += $1; if (NR == 1 || $1 < lo) lo = $1; if ($1 > hi) hi = $1 }
  END {
    f = 4 * (6 + 44) * c
    printf "%-8s %8.1f %8.1f %8.1f %9.1f %9.1f\n", "type 9", s / NR, lo, hi, f, f + 4 * 3 * 20
    printf "figure: fetch_type9 %.1f ms <=%.1f\n", s / NR, f + 4 * 3 * 20
  }'
