#!/bin/bash
# Unit detection with the real programs: the units the simulator plays are
# changed units after their first fetches (nothing configured yet); holding
# the panel key for more than 2 s sets them up with their type, serial and
# name; a unit that falls silent becomes lost, and after a re-detection by
# client command it is forgotten and set up afresh once it answers again.
set -eu
. "$(dirname "$0")/249-unitbus-lib.sh"
boardsim() { prog boardsim "$@"; }

# wait_field FIELD TYPE VALUE [SECONDS]: until the segment field holds the value.
wait_field() {
  nrvseg wait "$1" "$2" "$3" "$(hang_limit "${4:-30}")" >/dev/null ||
    fail "$1: got '$(nrvseg get "$1" "$2")', want '$3'"
}

start_units standard-fast.scn
start_unitbus
cd /home/hb2
${NRV_EMULATOR:-} "$NRV_BIN/nrv_main" >/board/log/nrv_main.out 2>&1 &
daemon=$!
trap 'kill $daemon 2>/dev/null || true; stop_all' EXIT

# Nothing configured: every unit that answers differs from its record.
wait_field 'unit_status[0]+12' u8 6
wait_field 'unit_status[1]+12' u8 6
expect_eq "$(nrvseg get 'unit_config[0]+9' u8)" 1 "type before the set-up"

pressed=${EPOCHREALTIME/./}
boardsim key press
sleep 1
type=$(nrvseg get 'unit_config[0]+9' u8)
# Only a look within 2 s of the press tells a short press; a busy machine may
# take longer over the sleep and the look.
[ $((${EPOCHREALTIME/./} - pressed)) -ge 1800000 ] || expect_eq "$type" 1 "a short press sets nothing up"
wait_field 'unit_config[0]+9' u8 2
boardsim key release
wait_field 'unit_config[0]+4' u32 4711
wait_field 'unit_config[1]+9' u8 3
wait_field 'unit_config[1]+4' u32 5120
wait_field 'unit_status[0]+12' u8 1
expect_eq "$(nrvseg get 'system_state+91' u8)" 4 "configured units"
expect_eq "$(nrvseg get 'unit_status[0]+0' u32)" "$(printf '%d' 0x522d4f49)" "name of unit 1 starts with IO-R"

# The silent unit: the bus reports it lost, a configured unit becomes lost (5).
units 1 silent on
wait_field 'unit_status[0]+12' u8 5 60
# A re-detection forgets a lost unit (absent, nothing configured) ...
nrvseg set 'client_slots[3]+0' u8 1
wait_field 'unit_config[0]+4' u32 0
expect_eq "$(nrvseg get 'client_slots[3]+0' u8)" 0 "client command taken"
# ... and once it answers again it is a changed unit that the next re-detection sets up.
units 1 silent off
wait_field 'unit_status[0]+12' u8 6 60
nrvseg set 'client_slots[3]+0' u8 1
wait_field 'unit_config[0]+4' u32 4711
wait_field 'unit_status[0]+12' u8 1

nrvseg set system_state+1 u8 1
status=0
wait "$daemon" || status=$?
trap stop_all EXIT
expect_eq "$status" 0 "exit status after the quit byte"
echo "350-unit-detection: ok"
