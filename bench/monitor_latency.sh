#!/bin/bash
# From a value change at the simulated unit to the message status in the
# segment (delay 0): a climate unit at 19200 baud, unitbus and nrv_main, the
# temperature switched between ok and high ROUNDS times. Set against the floor:
# the fetch after the change ("v" and "p" frames at 0.52 ms a character, a
# 20 ms tick for each request and each answer) and, at most, one 1000 ms
# evaluation block on top. Times are read every 20 ms (nrvseg wait).
set -eu
bin=$(cd "${1:-build}" && pwd)/bin
scenario=$(cd "$(dirname "$0")/../sim/scenarios" && pwd)/climate-line.scn
rounds=${ROUNDS:-20}
pids=()
stop_all() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  return 0
}
trap stop_all EXIT
get() { "$bin/nrvseg" get "$@"; }
wait_field() { "$bin/nrvseg" wait "$1" "$2" "$3" "${4:-30}" >/dev/null; }
ms_now() { echo $(($(date +%s%N) / 1000000)); }

cd /home/hb2
"$bin/nrv_main" >/dev/null 2>&1 &
pids+=($!)
# The segment exists only once nrv_main has made it.
for _ in $(seq 250); do "$bin/nrvseg" get system_state+1 u8 >/dev/null 2>&1 && break; sleep 0.02; done
wait_field 'client_slots[0]+28' u32 "${pids[0]}"
"$bin/nrvseg" set general_settings+4 u8 1 >/dev/null
"$bin/unitsim" "$scenario" >/dev/null &
pids+=($!)
for _ in $(seq 200); do [ -S /var/run/unitsim.ctl ] && break; sleep 0.02; done
"$bin/unitbus" >/dev/null 2>&1 &
pids+=($!)
wait_field 'client_slots[1]+28' u32 "${pids[2]}"
# Reset at first sight, then set up by a re-detection.
wait_field 'unit_status[0]+12' u8 6 60
"$bin/nrvseg" set 'client_slots[3]+0' u8 1 >/dev/null
wait_field 'unit_status[0]+12' u8 1 60

high=$(get 'unit_config[0]+1332' i32)
hot=$((high / 4 + 5))
cool=$(($(get 'unit_config[0]+1572' i32) / 4 + 5))
"$bin/unitsim" set 1 value 1 "$cool"
wait_field 'unit_status[0]+3761' u8 4 60
# A unit's first evaluation starts its 10 s threshold grace, in which every
# sensor reads ok; measure after it, or the first round measures the grace.
sleep 10.5

times=()
for i in $(seq "$rounds"); do
  if [ $((i % 2)) = 1 ]; then value=$hot status=8; else value=$cool status=4; fi
  # Changes land anywhere in the evaluation block.
  sleep "0.$((RANDOM % 10))"
  start=$(ms_now)
  "$bin/unitsim" set 1 value 1 "$value"
  wait_field 'unit_status[0]+3761' u8 "$status"
  times+=($(($(ms_now) - start)))
done

# Two sensors, one output: "v" answer 13 + 7n, "p" answer 13 + 11m characters,
# each after a 5-character request.
printf "%s\n" "${times[@]}" | sort -n | awk -v r="$rounds" '
  { t[NR] = $1 }
  END {
    c = 10000 / 19200
    frames = (5 + 13 + 7 * 2 + 5 + 13 + 11 * 1) * c
    floor = frames + 4 * 20
    printf "%-8s %9s %9s %9s %10s %10s\n", "changes", "median_ms", "worst_ms", "best_ms", "floor_ms", "floor+block"
    printf "%-8d %9d %9d %9d %10.1f %10.1f\n", r, t[int((NR + 1) / 2)], t[NR], t[1], floor, floor + 1000
  }'
