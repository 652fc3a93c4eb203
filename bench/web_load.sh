#!/bin/bash
# Browsers against monitoring: while 8 and then 32 clients load the overview
# and a unit page through the board's web server (Apache, at most 16 CGIs at
# once), how fast unitbus still polls and how late an alarm comes.
#  1. Four simulated units polled by unitbus with nrv_main: the frames the
#     units receive in WINDOW seconds, loaded against unloaded, REPEAT times
#     in turn (goals: at least 90 % of the unloaded rate at 8 clients, 80 % at
#     32).
#  2. bench/monitor_latency.sh (LATENCY_ROUNDS changes) unloaded and with
#     each load in turn, REPEAT times (goal: a median within 1.1x of the
#     unloaded one).
#  3. The same with the whole board on one core (taskset), unloaded and with
#     32 clients: what the pages then cost the alarms is CPU time alone, which
#     the page programs' lower priority leaves to the daemons (goal: a median
#     within 1.2x of the unloaded one on that core).
# Runs in a board started by root (the CGIs run as the web user).
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
window=${WINDOW:-20}
repeat=${REPEAT:-2}
latency_rounds=${LATENCY_ROUNDS:-30}
loads=(${LOADS:-8 32})
parts=${PARTS:-frames latency one_core}  # some parts alone: PARTS="frames one_core"
admin=4294967295
scenarios=$here/../sim/scenarios
seg() { "$bin/nrvseg" "$@"; }
. "$here/bench_lib"

pids=()
load_pids=()
stop_load() {
  for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${load_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  load_pids=()
}
stop_all() {
  stop_load
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; "$here/../sim/web" stop >/dev/null 2>&1 || true' EXIT

"$here/../sim/web" start >/dev/null
top=$(printf '%03d%02d%02d17%.10u' 100 1 1 "$admin")

# load CLIENTS UNIT_PAGE SECONDS: half the clients on the overview, half on
# the unit page of unit 1, each waiting for its page before the next (ab).
load() {
  local half=$(($1 / 2)) unit
  unit=$(printf '%03d%02d%02d17%.10u' "$2" 1 1 "$admin")
  ab -q -c "$half" -t "$3" -n 100000000 "http://127.0.0.1:8080/nrvstatus.cgi?$top" >/tmp/web_load.ab1 2>&1 &
  load_pids+=($!)
  ab -q -c "$half" -t "$3" -n 100000000 "http://127.0.0.1:8080/nrvstatus.cgi?$unit" >/tmp/web_load.ab2 2>&1 &
  load_pids+=($!)
}
served() { awk '/^Complete requests/ { n += $3 } /^Non-2xx|^Failed requests/ { bad += $3 } END { print n - bad }' /tmp/web_load.ab1 /tmp/web_load.ab2; }

# The administrator signed in, as the login program leaves it.
sign_in() {
  seg set admin_session+4 u32 "$admin" >/dev/null
  seg set admin_session+8 i32 "$(date +%s)" >/dev/null
  seg set admin_session u8 1 >/dev/null
}

# --- 1. unitbus's frames with four units ---
# start_units: nrv_main, the four units and unitbus, each unit set up.
start_units() {
  cd /home/hb2
  "$bin/nrv_main" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 250); do seg get system_state+1 u8 >/dev/null 2>&1 && break; sleep 0.02; done
  seg wait 'client_slots[0]+28' u32 "${pids[0]}" 30 >/dev/null
  "$bin/unitsim" "$scenarios/four-standard.scn" >/dev/null &
  pids+=($!)
  for _ in $(seq 200); do [ -S /var/run/unitsim.ctl ] && break; sleep 0.02; done
  "$bin/unitbus" >/dev/null 2>&1 &
  pids+=($!)
  seg wait 'client_slots[1]+28' u32 "${pids[2]}" 30 >/dev/null
  # New units are reset at first sight; a re-detection sets them up.
  local end=$((SECONDS + $(hang_limit 120))) u
  for u in 0 1 2 3; do
    until [ "$(seg get "unit_status[$u]+12" u8)" = 6 ]; do
      [ $SECONDS -lt $end ] || { echo "web_load: unit $((u + 1)) not seen" >&2; exit 1; }
      sleep 0.2
    done
  done
  seg set 'client_slots[3]+0' u8 1 >/dev/null
  for u in 0 1 2 3; do
    until [ "$(seg get "unit_config[$u]+9" u8)" = $((u + 2)) ] && [ "$(seg get "unit_status[$u]+12" u8)" != 6 ]; do
      [ $SECONDS -lt $end ] || { echo "web_load: unit $((u + 1)) not set up" >&2; exit 1; }
      sleep 0.2
    done
  done
}

# stop_units: the bus side first, then nrv_main by its quit byte, which
# removes the segment.
stop_units() {
  kill "${pids[2]}" "${pids[1]}"
  wait "${pids[2]}" "${pids[1]}" 2>/dev/null || true
  seg set system_state+1 u8 1 >/dev/null
  wait "${pids[0]}" 2>/dev/null || true
  pids=()
}

# frames SECONDS: the frames the units received in that time.
frames() {
  local log=/board/log/unitsim from to
  from=$(stat -c %s "$log")
  sleep "$1"
  to=$(stat -c %s "$log")
  tail -c +$((from + 1)) "$log" | head -c $((to - from)) | grep -c ' rx ' || true
}

frame_rates() {
  start_units
  sign_in
  sleep 2
  local -A got
  local n pages=0 p
  got[0]=0
  for n in "${loads[@]}"; do got[$n]=0; done
  for _ in $(seq "$repeat"); do
    got[0]=$((got[0] + $(frames "$window")))
    for n in "${loads[@]}"; do
      load "$n" 110 $((window + 3))
      sleep 2
      got[$n]=$((got[$n] + $(frames "$window")))
      for p in "${load_pids[@]}"; do wait "$p" || true; done
      load_pids=()
      pages=$((pages + $(served)))
    done
  done
  stop_units
  printf "%-10s %10s %10s %8s\n" clients frames frames/s ratio
  for n in 0 "${loads[@]}"; do
    printf "%-10s %10d %10.1f %7.2f\n" "$n" "${got[$n]}" \
      "$(awk -v f="${got[$n]}" -v t=$((window * repeat)) 'BEGIN { print f / t }')" \
      "$(awk -v f="${got[$n]}" -v u="${got[0]}" 'BEGIN { print u ? f / u : 0 }')"
  done
  echo "pages served under load: $pages; goal: at least 0.90 at 8 clients, 0.80 at 32"
  for n in "${loads[@]}"; do
    figure "frame_rate_${n}_clients" "$(awk -v f="${got[$n]}" -v u="${got[0]}" 'BEGIN { printf "%.2f", u ? f / u : 0 }')" \
      x_unloaded ">=$([ "$n" -le 8 ] && echo 0.9 || echo 0.8)"
  done
}

# --- 2. the alarm latency under the same loads ---
# latency [CLIENTS]: monitor_latency.sh's median, with the load running
# through it once its nrv_main has made the segment.
latency() {
  if [ "$1" != 0 ]; then
    (
      trap 'stop_load; exit 0' TERM
      until [ "$(seg get 'client_slots[0]+28' u32 2>/dev/null || echo 0)" != 0 ]; do sleep 0.1; done
      # Again once the daemon's start-up is surely through.
      sign_in
      sleep 3
      sign_in
      load "$1" 112 900
      wait
    ) >/dev/null &
    load_pids+=($!)
  fi
  ROUNDS=$latency_rounds "$here/monitor_latency.sh" "$build" | tee /tmp/web_load.latency >&2
  stop_load
  awk '/^changes/ { getline; print $2 }' /tmp/web_load.latency
}
# latencies [NAME GOAL]: each load in turn, REPEAT times (the machine's own
# load drifts in minutes), the mean of the medians of each; the figures'
# names end in NAME.
latencies() {
  local -A medians sum
  local n m name=${1:-} goal=${2:-1.1}
  for _ in $(seq "$repeat"); do
    for n in 0 "${loads[@]}"; do
      m=$(latency "$n")
      # A run that could not measure leaves no median: no ratio without it.
      [ -n "$m" ] || unmeasured "the alarm latency with $n clients could not be measured"
      medians[$n]="${medians[$n]:-} $m"
      sum[$n]=$((${sum[$n]:-0} + m))
    done
  done
  printf "%-10s %-24s %10s %8s\n" clients medians_ms mean_ms ratio
  for n in 0 "${loads[@]}"; do
    printf "%-10s %-24s %10d %7.2f\n" "$n" "${medians[$n]# }" $((sum[$n] / repeat)) \
      "$(awk -v m="${sum[$n]}" -v u="${sum[0]}" 'BEGIN { print u ? m / u : 0 }')"
  done
  echo "goal: a median within ${goal}x of the unloaded one"
  for n in "${loads[@]}"; do
    figure "alarm_latency_${n}_clients$name" "$(awk -v m="${sum[$n]}" -v u="${sum[0]}" 'BEGIN { printf "%.2f", u ? m / u : 0 }')" \
      x_unloaded "<=$goal"
  done
}

# --- 3. the alarm latency on one core ---
# one_core: the first core this script may use, for the web server started
# again, the clients and the monitoring alike (all inherit it).
one_core() {
  local core
  core=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
  (
    taskset -pc "$core" "$BASHPID" >/dev/null
    "$here/../sim/web" stop >/dev/null 2>&1 || true
    "$here/../sim/web" start >/dev/null
    echo "one core: $core" >&2
    loads=(32)
    latencies _one_core 1.2
  )
}

for part in $parts; do
  case $part in
    frames) frame_rates ;;
    latency) latencies ;;
    one_core) one_core ;;
  esac
done
