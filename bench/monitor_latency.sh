#!/bin/bash
# From a value change at the simulated unit to the message status in the
# segment (delay 0): a climate unit at 19200 baud, unitbus and nrv_main, the
# temperature switched between ok and high ROUNDS times. Set against the floor:
# the fetch after the change ("v" and "p" frames at 0.52 ms a character, a
# 20 ms tick for each request and each answer) and, at most, one 1000 ms
# evaluation block on top. Goals: a median within the floor and half a block,
# the worst within the floor and a block.
#
# Each change is timed by the programs themselves, on the monotonic clock,
# not by the shell (whose clock and programs cost forks of their own):
#   change   the unit simulator takes the new value (its log, "set")
#   sent     the unit sends the first "v" answer carrying it (its log, "tx")
#   frame    unitbus has that answer off the line ("unitbus 0 1 stages")
#   image    unitbus's bus image holds it
#   value    nrv_main's unit status holds it      (bench/tools/stage_watch,
#   message  message 1 holds its new status        which looks every ms)
#   list     the active alarm list changed
#   relay    the board's relay switched
# with the "v" answers the unit sent after the change still carrying the old
# value.
set -eu
build=$(cd "${1:-build}" && pwd)
bin=$build/bin
. "$(dirname "$0")/bench_lib"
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
wait_field() { "$bin/nrvseg" wait "$1" "$2" "$3" "$(hang_limit "${4:-30}")" >/dev/null || gave_up "$1 never became $3" "${pids[@]}"; }

cd /home/hb2
"$bin/nrv_main" >/dev/null 2>&1 &
pids+=($!)
# The segment exists only once nrv_main has made it.
for _ in $(seq "$(hang_limit 250)"); do "$bin/nrvseg" get system_state+1 u8 >/dev/null 2>&1 && break; sleep 0.02; done
wait_field 'client_slots[0]+28' u32 "${pids[0]}"
"$bin/nrvseg" set general_settings+4 u8 1 >/dev/null
"$bin/unitsim" "$scenario" >/dev/null &
pids+=($!)
for _ in $(seq "$(hang_limit 200)"); do [ -S /var/run/unitsim.ctl ] && break; sleep 0.02; done
"$bin/unitbus" 0 1 stages >/board/log/unitbus.stages 2>&1 &
pids+=($!)
wait_field 'client_slots[1]+28' u32 "${pids[2]}"
# Reset at first sight, then set up by a re-detection.
wait_field 'unit_status[0]+12' u8 6 60
"$bin/nrvseg" set 'client_slots[3]+0' u8 1 >/dev/null
wait_field 'unit_status[0]+12' u8 1 60
"$build/bench/tools/stage_watch" 1 >/board/log/stages &
pids+=($!)

high=$(get 'unit_config[0]+1332' i32)
hot=$((high / 4 + 5))
cool=$(($(get 'unit_config[0]+1572' i32) / 4 + 5))
"$bin/unitsim" set 1 value 1 "$cool"
wait_field 'unit_status[0]+3761' u8 4 60
# A unit's first evaluation starts its 10 s threshold grace, in which every
# sensor reads ok; measure after it, or the first round measures the grace.
sleep 10.5

mark=$(wc -l </board/log/unitsim)
for i in $(seq "$rounds"); do
  if [ $((i % 2)) = 1 ]; then value=$hot status=8; else value=$cool status=4; fi
  # Changes land anywhere in the evaluation block.
  sleep "0.$((RANDOM % 10))"
  "$bin/unitsim" set 1 value 1 "$value"
  wait_field 'unit_status[0]+3761' u8 "$status"
done
# The list and the relay follow the message in the same pass or the next.
sleep 0.5

# Each change through its stages: the unit simulator's "set" and "tx" lines,
# unitbus's "Stufen" lines and stage_watch's lines, merged on the clock (a
# stable sort: what stage_watch saw in one look stays in its order).
{
  tail -n +"$((mark + 1))" /board/log/unitsim |
    awk '$2 == 1 && $3 == "set" && $4 == "value" && $5 == 1 { print $1, "change", $6 }
         $2 == 1 && $3 == "tx" && substr($4, 5, 1) == "v" { print $1, "sent" }'
  sed -n "s/^Stufen Unit 1 'v': Rahmen \([0-9.]*\), Abbild \([0-9.]*\), Wert 1 = \(-\?[0-9]*\)$/\1 frame \3\n\2 image \3/p" \
    /board/log/unitbus.stages
  awk '$2 == "value" || $2 == "message" || $2 == "alarms" || $2 == "relay"' /board/log/stages
} | sort -s -n -k1,1 | awk '
  # For each change the first of each stage after it; the "v" answers the
  # unit sent after the change and before the one that carried it are stale.
  $2 == "change" { n++; t0[n] = $1; want[n] = $3; stale[n] = 0; next }
  n == 0 { next }
  $2 == "sent" && !(n in frame) { stale[n]++; last_sent = $1 }
  $2 == "frame" && $3 == want[n] && !(n in frame) { frame[n] = $1; sent[n] = last_sent; stale[n]-- }
  $2 == "image" && $3 == want[n] && (n in frame) && !(n in image) { image[n] = $1 }
  $2 == "value" && (n in image) && !(n in value) { value[n] = $1 }
  $2 == "message" && (n in value) && !(n in message) { message[n] = $1 }
  $2 == "alarms" && (n in message) && !(n in list) { list[n] = $1 }
  $2 == "relay" && (n in message) && !(n in relay) { relay[n] = $1 }
  # sorted(A, B): the times A - B in ms of the changes that have both, sorted into v[1..k].
  function sorted(a, b,    i, j, x) {
    k = 0
    for (i = 1; i <= n; i++) {
      if (!(i in a) || !(i in b)) continue
      x = 1000 * (a[i] - b[i])
      for (j = ++k; j > 1 && v[j - 1] > x; j--) v[j] = v[j - 1]
      v[j] = x
    }
    return k
  }
  function median(a, b) { return sorted(a, b) ? sprintf("%.0f", v[int((k + 1) / 2)]) : "-" }
  function worst(a, b) { return sorted(a, b) ? sprintf("%.0f", v[k]) : "-" }
  function row(name, a, b, what) { printf "%-8s %9s %9s %9s  %s\n", name, median(a, b), worst(a, b), median(a, t0), what }
  END {
    c = 10000 / 19200
    # Two sensors, one output: "v" answer 13 + 7n, "p" answer 13 + 11m
    # characters, each after a 5-character request.
    floor = (5 + 13 + 7 * 2 + 5 + 13 + 11 * 1) * c + 4 * 20
    if (!sorted(message, t0)) { print "unmeasured: no change reached its message status in the logs"; exit 0 }
    printf "%-8s %9s %9s %9s %10s %10s\n", "changes", "median_ms", "worst_ms", "best_ms", "floor_ms", "floor+block"
    printf "%-8d %9.0f %9.0f %9.0f %10.1f %10.1f\n", n, v[int((k + 1) / 2)], v[k], v[1], floor, floor + 1000
    printf "figure: median %.0f ms <=%.0f\n", v[int((k + 1) / 2)], floor + 500
    printf "figure: worst %.0f ms <=%.0f\n", v[k], floor + 1000
    printf "\n%-8s %9s %9s %9s  %s\n", "stage", "median_ms", "worst_ms", "from_chg", "from the stage before"
    row("sent", sent, t0, "the change until the unit sent the first v answer with it")
    row("frame", frame, sent, "that answer until unitbus had it off the line")
    row("image", image, frame, "the answer until the bus image held it")
    row("value", value, image, "the bus image until nrv_main held the value")
    row("message", message, value, "the value until message 1 took its status")
    row("list", list, message, "the status until the alarm list changed")
    row("relay", relay, message, "the status until the relay switched")
    for (i = 1; i <= n; i++) { s += stale[i]; if (stale[i] > m) m = stale[i] }
    printf "v answers sent after a change that still carried the old value: %.1f a change, at most %d\n", s / n, m
    printf "figure: stage_sent %s ms -\n", median(sent, t0)
    printf "figure: stage_frame %s ms -\n", median(frame, sent)
    printf "figure: stage_image %s ms -\n", median(image, frame)
    printf "figure: stage_value %s ms -\n", median(value, image)
    printf "figure: stage_message %s ms -\n", median(message, value)
  }' | tee /board/log/latency
grep -q '^unmeasured: ' /board/log/latency && exit 77
exit 0
