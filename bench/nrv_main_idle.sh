#!/bin/bash
# nrv_main and unitbus idle in the private board with four polled units (the
# unit simulator plays four standard units, one per line, all of them set up):
# each program's share of one CPU over the same SECONDS_EACH (default 10) from
# /proc, and nrv_main's passes per second. A pass waits twice on the panel
# inputs, and only there; each wait is one voluntary context switch, so the
# passes are half of those the daemon made (nrv_main_pass_bench counts them
# exactly without units).
set -eu
build=$(cd "${1:-build}" && pwd)
bin=$build/bin
seconds=${SECONDS_EACH:-10}
scenario=$(cd "$(dirname "$0")/../sim/scenarios" && pwd)/four-standard.scn
. "$(dirname "$0")/bench_lib"
# CPU time in microseconds: the scheduler's own count where the kernel keeps
# it, else the process's clock ticks.
hz=1000000
clk_tck=$(getconf CLK_TCK)

pids=()
stop_all() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  return 0
}
trap stop_all EXIT

# wait_for WHAT SECONDS COMMAND...: until the command succeeds, else the end.
wait_for() {
  local what=$1 end=$((SECONDS + $(hang_limit "$2")))
  shift 2
  while [ $SECONDS -lt $end ]; do "$@" && return 0; sleep 0.1; done
  gave_up "$what" "${pids[@]}"
}
field() { "$bin/nrvseg" get "$1" "$2" 2>/dev/null; }
field_is() { [ "$(field "$1" "$2")" = "$3" ]; }
pings() { local n; n=$(grep -c '^ping\.sh' /board/log/calls 2>/dev/null) || true; echo "${n:-0}"; }
pinged_since() { [ "$(pings)" -gt "$1" ]; }
unit_states() { for u in 0 1 2 3; do field "unit_status[$u]+12" u8; done | tr '\n' ' '; }
# Seen: each unit changed (new, not yet set up) or set up; set up: each
# unit's own state report, ok or fault (the climate and fan units report one).
units_match() { [[ "$(unit_states)" =~ ^($1\ ){4}$ ]]; }

# The segment first, as the first program of the system makes it: nrv_main
# then fills it, and nothing reads it before it exists.
"$bin/nrvseg" create >/dev/null
cd /home/hb2
before=$(pings)
"$bin/nrv_main" >/board/log/nrv_main_idle.out 2>&1 &
main_pid=$!
pids+=("$main_pid")
wait_for "nrv_main did not start" 30 field_is 'client_slots[0]+28' u32 "$main_pid"
# Its last start-up step calls ping.sh.
wait_for "nrv_main did not finish its start-up" 30 pinged_since "$before"

"$bin/unitsim" "$scenario" >/dev/null &
pids+=($!)
wait_for "unitsim did not start" 10 test -S /var/run/unitsim.ctl
"$bin/unitbus" >/dev/null 2>&1 &
bus_pid=$!
pids+=("$bus_pid")
wait_for "unitbus did not start" 10 field_is 'client_slots[1]+28' u32 "$bus_pid"
# New units are reset at first sight; a re-detection (command 1 of the pages'
# slot) sets them up.
wait_for "units not seen: $(unit_states)" 60 units_match '[126]'
"$bin/nrvseg" set 'client_slots[3]+0' u8 1 >/dev/null
wait_for "units not set up: $(unit_states)" 60 units_match '[12]'
sleep 1

ticks() {
  if [ -r "/proc/$1/schedstat" ]; then
    awk '{ printf "%d\n", $1 / 1000 }' "/proc/$1/schedstat"
  else
    awk -v t="$clk_tck" '{ printf "%d\n", ($14 + $15) * 1000000 / t }' "/proc/$1/stat"
  fi
}
switches() { awk '$1 == "voluntary_ctxt_switches:" { print $2 }' "/proc/$1/status"; }
m0=$(ticks "$main_pid") b0=$(ticks "$bus_pid") s0=$(switches "$main_pid")
sleep "$seconds"
m1=$(ticks "$main_pid") b1=$(ticks "$bus_pid") s1=$(switches "$main_pid")
states=$(unit_states)
kill -TERM "$main_pid"
wait "$main_pid" || true

awk -v m=$((m1 - m0)) -v b=$((b1 - b0)) -v s=$((s1 - s0)) -v hz="$hz" -v t="$seconds" -v st="$states" 'BEGIN {
  printf "four polled units (states %s), %d s:\n", st, t
  printf "  nrv_main %5.2f %% of one CPU, about %.0f passes/s, %.0f us CPU per pass\n", 100 * m / hz / t, s / 2 / t, 1e6 * m / hz / (s / 2)
  printf "  unitbus  %5.2f %% of one CPU\n", 100 * b / hz / t
  printf "  together %5.2f %% of one CPU\n", 100 * (m + b) / hz / t
  printf "figure: idle_cpu %.2f %% -\n", 100 * (m + b) / hz / t }'
