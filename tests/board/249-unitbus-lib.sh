# Helpers of the unitbus scenarios (sourced, not a scenario of its own): the
# unit simulator on the four lines, unitbus, the handshake and the bus images.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

scenarios=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../sim/scenarios" && pwd)
unitsim_pid=
unitbus_pid=

stop_all() {
  [ -n "$unitbus_pid" ] && kill "$unitbus_pid" 2>/dev/null
  [ -n "$unitsim_pid" ] && kill "$unitsim_pid" 2>/dev/null
  wait 2>/dev/null
  return 0
}
trap stop_all EXIT

# start_units SCENARIO-NAME: the simulator plays the scenario's units.
start_units() {
  nrvseg create >/dev/null
  # Started directly, not through prog, so that $! is the program itself.
  ${NRV_EMULATOR:-} "$NRV_BIN/unitsim" "$scenarios/$1" >/dev/null &
  unitsim_pid=$!
  for _ in $(seq "$(hang_limit 200)"); do [ -S /var/run/unitsim.ctl ] && return 0; sleep 0.02; done
  fail "unitsim did not start"
}

# start_unitbus [SWITCHES]: unitbus on the four lines, ready once it has its
# slot; SWITCHES are its trace switches (64 UNIT: its answer time-outs).
start_unitbus() {
  ${NRV_EMULATOR:-} "$NRV_BIN/unitbus" "$@" >/board/log/unitbus.out 2>&1 &
  unitbus_pid=$!
  nrvseg wait 'client_slots[1]+28' u32 "$unitbus_pid" "$(hang_limit 10)" >/dev/null || fail "unitbus did not start: $(cat /board/log/unitbus.out)"
}

units() { prog unitsim set "$@" || fail "unitsim set $*"; }
handshake() { prog handshake -t $(($(hang_limit 10) * 1000)) "$@"; }

# fetch UNIT: the handshake's fetch, answered with status 2.
fetch() { handshake "$1" fetch >/dev/null || fail "fetch of unit $1 not answered"; }
# idle UNIT: back to command 1, answered with status 1.
idle() { handshake "$1" idle >/dev/null || fail "idle of unit $1 not answered"; }

# bus UNIT OFFSET TYPE: a field of the unit's bus image.
bus() { nrvseg get "bus_status[$(($1 - 1))]+$2" "$3"; }
# cmd_set UNIT OFFSET TYPE VALUE: a field of the unit's bus command.
cmd_set() { nrvseg set "bus_command[$(($1 - 1))]+$2" "$3" "$4"; }

# requests UNIT: the frames the unit received, one per line (STX and ETX off).
rx_frames() { awk -v u="$1" '$2 == u && $3 == "rx" { print substr($0, index($0, " rx ") + 4) }'; }
requests() { rx_frames "$1" < /board/log/unitsim; }
# mark_log: remembers how far the request log is, for requests_since.
mark_log() {
  log_mark=$(wc -l < /board/log/unitsim)
  out_mark=$(cat /board/log/unitbus.out 2>/dev/null | wc -l)
}
requests_since() { tail -n +"$((log_mark + 1))" /board/log/unitsim | rx_frames "$1"; }
# answers_since UNIT: the answers the unit sent since the mark, one per line.
answers_since() {
  tail -n +"$((log_mark + 1))" /board/log/unitsim |
    awk -v u="$1" '$2 == u && $3 == "tx" { print substr($0, index($0, " tx ") + 4) }'
}
# answered_since UNIT: requests_since less a request sent again because its
# answer came after unitbus's limit, once for each time-out unitbus printed
# for the unit since the mark (started as `start_unitbus 64 UNIT`). A busy
# machine can hold the simulator past that limit; a board then sends the
# request again just so.
answered_since() {
  local timeouts
  timeouts=$(tail -n +"$((out_mark + 1))" /board/log/unitbus.out | grep -c "^Timeout Unit $1:" || true)
  requests_since "$1" | awk -v t="$timeouts" '$0 == last && t > 0 { t--; next } { print; last = $0 }'
}
# commanded_since UNIT: requests_since without an identification that unitbus
# started on its own. A line whose daemon writes no new command for 20 s is
# taken as lost and identified afresh (L; a rack controller then reads V and
# X), as on a board whose daemon stalls; a scenario plays the daemon at its
# own pace and may stall so on a busy machine. Such an L is left out only when
# the simulator's log shows the 20 s without a request before it (less a
# second: the simulator logs a frame once it has read all of it).
commanded_since() {
  awk -v u="$1" -v mark="$log_mark" '
    $2 != u || $3 != "rx" { next }
    { text = substr($0, index($0, " rx ") + 4); letter = substr(text, 1, 1)
      gap = last == "" ? 0 : $1 - last; last = $1 }
    letter == "L" && gap >= 19 { fresh = 1; next }
    fresh && (letter == "V" || letter == "X") { next }
    { fresh = 0 }
    NR > mark { print text }' /board/log/unitsim
}
