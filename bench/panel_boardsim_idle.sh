#!/bin/bash
# CPU share of the board simulator: idle, and while a program polls the panel
# inputs at the main loop's pace. Needs a board (make bench runs one).
set -u
build=${1:-build}
pid=$(cat /board/boardsim/pid 2>/dev/null) || { echo "panel_boardsim_idle: no board simulator"; exit 1; }
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }

share() {  # seconds; prints the share in percent over that time
  local before after
  before=$(cpu)
  sleep "$1"
  after=$(cpu)
  awk -v d=$((after - before)) -v t="$ticks" -v s="$1" 'BEGIN { printf "%.3f%%\n", 100 * d / t / s }'
}

echo "boardsim idle, 5 s: $(share 5)"
if [ -x "$build/bench/panel_bench" ]; then
  "$build/bench/panel_bench" --benchmark_filter=BM_IdlePanelPass/ --benchmark_min_time=5 >/dev/null &
  loop=$!
  echo "boardsim while the panel is polled, 4 s: $(share 4)"
  wait $loop
fi
