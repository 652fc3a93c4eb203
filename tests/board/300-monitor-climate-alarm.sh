#!/bin/bash
# A climate unit's temperature rises over its high limit and falls back: the
# whole road through the unit simulator, unitbus and nrv_main. The message goes
# to high (8) and back to ok (4), the status-change list holds both changes,
# and the board simulator's relay and front LED follow.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

start_monitoring climate-alarm.scn
set_up_unit1
expect_eq "$(nrvseg get 'unit_config[0]+9' u8)" 4 "configured unit type"
expect_eq "$(nrvseg get 'unit_status[0]+0' text9)" "Climate-1" "unit name"

high=$(nrvseg get 'unit_config[0]+1332' i32)
hot=$((high / 4 + 5))
cool=$(nrvseg get 'unit_config[0]+1572' i32)
cool=$((cool / 4 + 5))
units 1 value 1 "$cool"
wait_for "temperature not ok after the start-up grace: $(nrvseg get 'unit_status[0]+3761' u8)" 60 \
  field_is 'unit_status[0]+3761' u8 4
wait_for "front LED not green" 10 board_is front 0x200
expect_eq "$(boardsim read relay)" off "relay while ok"

changes_before=$(nrvseg get status_change_list+1804 u16)
units 1 value 1 "$hot"
wait_for "message 0 not high: $(nrvseg get 'unit_status[0]+3761' u8)" 30 field_is 'unit_status[0]+3761' u8 8
expect_eq "$(nrvseg get 'unit_status[0]+76' i32)" $((hot * 4)) "temperature in quarter degrees"
wait_for "relay not on: $(boardsim read relay)" 10 board_is relay on
wait_for "front LED not red: $(boardsim read front)" 10 board_is front 0x100

units 1 value 1 "$cool"
wait_for "message 0 not back to ok" 30 field_is 'unit_status[0]+3761' u8 4
wait_for "relay not off" 10 board_is relay off
wait_for "front LED not green again" 10 board_is front 0x200

# The status-change list: high, then ok, for unit 1's message 0 (index 0).
newest=$(nrvseg get status_change_list+1804 u16)
seen=
i=$changes_before
while [ "$i" != "$newest" ]; do
  i=$(((i + 1) % 150))
  off=$((12 * i))
  if [ "$(nrvseg get "status_change_list+$((off + 4))" u8)" = 1 ] &&
    [ "$(nrvseg get "status_change_list+$((off + 5))" u8)" = 0 ]; then
    seen="$seen $(nrvseg get "status_change_list+$((off + 6))" u8)"
  fi
done
expect_eq "$seen" " 8 4" "status changes of unit 1 message 0"
echo "300-monitor-climate-alarm: ok"
