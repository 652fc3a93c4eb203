#!/bin/bash
# unitbus's share of one CPU: idle (four identified units, every handshake
# command 1) and polling (a fetch after each idle on all four units without a
# pause), each over SECONDS (default 10) of wall time.
set -eu
. "$(dirname "$0")/unitbus_lib"
seconds=${SECONDS_EACH:-10}
clk_tck=$(getconf CLK_TCK)

# CPU time in microseconds: the scheduler's own count where the kernel keeps
# it, else the process's clock ticks.
cpu_us() {
  if [ -r "/proc/$bus_pid/schedstat" ]; then
    awk '{ printf "%d\n", $1 / 1000 }' "/proc/$bus_pid/schedstat"
  else
    awk -v t="$clk_tck" '{ printf "%d\n", ($14 + $15) * 1000000 / t }' "/proc/$bus_pid/stat"
  fi
}
share() {  # share LABEL: the CPU share over the next $seconds
  local before after
  before=$(cpu_us)
  sleep "$seconds"
  after=$(cpu_us)
  awk -v l="$1" -v d=$((after - before)) -v s="$seconds" \
    'BEGIN { printf "%-8s %6.2f %% of one CPU (%.0f us per 20 ms tick)\n", l, d / 1e4 / s, d / (50 * s)
             printf "figure: unitbus_%s %.2f %% -\n", l, d / 1e4 / s }'
}

for u in 1 2 3 4; do handshake "$u" idle >/dev/null; done
share idle

mark=$(wc -l < /board/log/unitsim)
pollers=()
for u in 1 2 3 4; do
  (while :; do handshake "$u" idle >/dev/null; handshake "$u" fetch >/dev/null; done) &
  pollers+=($!)
done
share polling
kill "${pollers[@]}" 2>/dev/null
fetches=$(tail -n +"$((mark + 1))" /board/log/unitsim | awk '$3 == "rx" && $4 == "P50"' | wc -l)
echo "fetches while polling: $fetches in $seconds s"
