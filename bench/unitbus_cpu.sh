#!/bin/bash
# unitbus's share of one CPU: idle (four identified units, every handshake
# command 1) and polling (a fetch after each idle on all four units without a
# pause), each over SECONDS (default 10) of wall time.
set -eu
. "$(dirname "$0")/unitbus_lib"
seconds=${SECONDS_EACH:-10}
hz=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$bus_pid/stat"; }
share() {  # share LABEL: the CPU share over the next $seconds
  local before after
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  awk -v l="$1" -v d=$((after - before)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%-8s %6.2f %% of one CPU (%d ticks of 1/%d s in %d s)\n", l, 100 * d / hz / s, d, hz, s }'
}

for u in 1 2 3 4; do "$bin/handshake" "$u" idle >/dev/null; done
share idle

mark=$(wc -l < /board/log/unitsim)
pollers=()
for u in 1 2 3 4; do
  (while :; do "$bin/handshake" "$u" idle >/dev/null; "$bin/handshake" "$u" fetch >/dev/null; done) &
  pollers+=($!)
done
share polling
kill "${pollers[@]}" 2>/dev/null
fetches=$(tail -n +"$((mark + 1))" /board/log/unitsim | awk '$3 == "rx" && $4 == "P50"' | wc -l)
echo "fetches while polling: $fetches in $seconds s"
