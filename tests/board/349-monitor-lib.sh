# Helpers of the monitoring scenarios (sourced, not a scenario of its own):
# nrv_main, the unit simulator and unitbus in one board, and a unit set up by
# a re-detection.
. "$(dirname "${BASH_SOURCE[0]}")/249-unitbus-lib.sh"
boardsim() { prog boardsim "$@"; }

daemon_pid=
stop_everything() {
  [ -n "$daemon_pid" ] && kill "$daemon_pid" 2>/dev/null
  stop_all
}
trap stop_everything EXIT

board_is() { [ "$(boardsim read "$1")" = "$2" ]; }

# start_nrv_main: nrv_main in /home/hb2, ready once its start-up is done: its
# pid is in slot 0 and its last start-up step called ping.sh once more.
ping_calls() { local n; n=$(grep -c '^ping\.sh' /board/log/calls 2>/dev/null) || true; echo "${n:-0}"; }
pinged_since() { [ "$(ping_calls)" -gt "$1" ]; }
start_nrv_main() {
  local pings
  pings=$(ping_calls)
  cd /home/hb2
  ${NRV_EMULATOR:-} "$NRV_BIN/nrv_main" >>/board/log/nrv_main.out 2>&1 &
  daemon_pid=$!
  wait_for "nrv_main did not start" 30 field_is 'client_slots[0]+28' u32 "$daemon_pid"
  wait_for "nrv_main did not finish its start-up" 30 pinged_since "$pings"
}

# start_monitoring SCENARIO: nrv_main with the factory's panel settings
# (relay plain with acknowledgement, buzzer on), then the units and unitbus.
# SCENARIO is a name in sim/scenarios or a path of the board.
start_monitoring() {
  local scenario=$1
  case $scenario in /*) ;; *) scenario=$scenarios/$scenario ;; esac
  # The board's supply units stay off the bus: a found one would hold the
  # panel in its fault display until acknowledged.
  boardsim supply 1 absent
  boardsim supply 2 absent
  start_nrv_main
  nrvseg set general_settings+2 u8 1 >/dev/null
  nrvseg set general_settings+3 u8 1 >/dev/null
  nrvseg set general_settings+4 u8 1 >/dev/null
  ${NRV_EMULATOR:-} "$NRV_BIN/unitsim" "$scenario" >/dev/null &
  unitsim_pid=$!
  wait_for "unitsim did not start" 10 test -S /var/run/unitsim.ctl
  start_unitbus
}

# set_up_unit1: the new unit is reset at first sight and then differs from the
# empty configuration; a re-detection (command 1 of the pages' slot) sets it up.
set_up_unit1() {
  wait_for "unit 1 not seen as changed: $(nrvseg get 'unit_status[0]+12' u8)" 60 \
    field_is 'unit_status[0]+12' u8 6
  nrvseg set 'client_slots[3]+0' u8 1 >/dev/null
  wait_for "unit 1 not set up: state $(nrvseg get 'unit_status[0]+12' u8)" 60 field_is 'unit_status[0]+12' u8 1
}

# climate_cool: the climate unit of line 1 below its limits until its first
# message is ok; hot and cool are then raw temperatures above its high limit
# and below it.
climate_cool() {
  hot=$(($(nrvseg get 'unit_config[0]+1332' i32) / 4 + 5))
  cool=$(($(nrvseg get 'unit_config[0]+1572' i32) / 4 + 5))
  units 1 value 1 "$cool"
  wait_for "temperature not ok after the start-up grace: $(nrvseg get 'unit_status[0]+3761' u8)" 60 \
    field_is 'unit_status[0]+3761' u8 4
}
