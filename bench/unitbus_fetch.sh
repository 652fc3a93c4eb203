#!/bin/bash
# A full read of an identified standard unit: the handshake's fetch, from the
# command byte to status 2 in the bus image, with four simulated units
# answering at 19200 baud. Set against two floors:
#  - frames + ticks: every character at 0.52 ms both ways, plus one 20 ms tick
#    for each request and one for each answer to wait;
#  - tick model: the command waits for the next tick (10 ms on average), then
#    per request a tick to send, the ticks until the frames are through, and a
#    tick to evaluate; the next request goes out in the tick after that.
set -eu
. "$(dirname "$0")/unitbus_lib"
rounds=${ROUNDS:-30}
char_ms=$(awk 'BEGIN { printf "%.4f", 10000 / 19200 }')

# Sensors and outputs of each unit in four-standard.scn.
sensors=(4 2 3 3)
outputs=(2 2 1 2)

printf "%-6s %8s %8s %8s %8s %12s %10s\n" unit mean_ms min_ms max_ms frames_ms frames+ticks tick_model
for u in 1 2 3 4; do
  times=()
  for _ in $(seq "$rounds"); do
    handshake "$u" idle >/dev/null
    times+=("$(handshake "$u" fetch)")
  done
  n=${sensors[$((u - 1))]}
  m=${outputs[$((u - 1))]}
  # Request 5 characters; "v" answer 13 + 7n, "p" answer 13 + 11m (STX to ETX).
  printf "%s\n" "${times[@]}" | awk -v u="$u" -v c="$char_ms" -v n="$n" -v m="$m" '
    { s += $1; if (NR == 1 || $1 < lo) lo = $1; if ($1 > hi) hi = $1 }
    END {
      fv = (5 + 13 + 7 * n) * c; fp = (5 + 13 + 11 * m) * c
      floor = fv + fp + 4 * 20
      model = 10 + 20 * (3 + int((fv + 19.999) / 20) + int((fp + 19.999) / 20))
      printf "%-6s %8.1f %8.1f %8.1f %8.1f %12.1f %10.1f\n", u, s / NR, lo, hi, fv + fp, floor, model
      printf "figure: fetch_unit%s %.1f ms -\n", u, s / NR
    }'
done
