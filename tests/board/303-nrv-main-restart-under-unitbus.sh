#!/bin/bash
# nrv_main stopped by SIGTERM removes segment and semaphore while unitbus and
# the unit simulator go on; started again it makes new ones. unitbus attaches
# to them with its lines as they were: the climate unit is back in its
# ordinary state with its values within the start-up grace and a few seconds,
# and its alarm, which still holds, comes back.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

start_monitoring climate-alarm.scn
set_up_unit1
high=$(nrvseg get 'unit_config[0]+1332' i32)
hot=$((high / 4 + 5))
units 1 value 1 "$hot"
wait_for "no alarm listed" 60 field_is alarm_list+21200 u8 1
old_segment=$(ipcs -m | awk '$1 == "0x000004d2" { print $2 }')

kill -TERM "$daemon_pid"
wait "$daemon_pid" || fail "nrv_main ended with status $?"
daemon_pid=
# unitbus goes on without a segment of nrv_main's.
kill -0 "$unitbus_pid" || fail "unitbus ended with nrv_main: $(cat /board/log/unitbus.out)"

start_nrv_main
new_segment=$(ipcs -m | awk '$1 == "0x000004d2" { print $2 }')
[ "$new_segment" != "$old_segment" ] || fail "segment not made anew ($new_segment)"
# unitbus has registered again in the new segment, still the same process.
wait_for "unitbus not in the new segment" 15 field_is 'client_slots[1]+28' u32 "$unitbus_pid"
expect_eq "$(nrvseg get 'client_slots[1]+164' text9)" "V2.93.01" "unitbus version in the new segment"

# The grace (10 s) and a few seconds.
wait_for "unit 1 not back in state 1: $(nrvseg get 'unit_status[0]+12' u8)" 15 field_is 'unit_status[0]+12' u8 1
wait_for "temperature not back: $(nrvseg get 'unit_status[0]+76' i32)" 15 \
  field_is 'unit_status[0]+76' i32 $((hot * 4))
wait_for "standing alarm not listed again: state $(nrvseg get 'unit_status[0]+3761' u8)" 15 \
  field_is alarm_list+21200 u8 1
expect_eq "$(nrvseg get 'unit_status[0]+3761' u8)" 8 "message 0 of the climate unit"
kill -0 "$unitbus_pid" || fail "unitbus ended"
# A removal seen between nrv_main's two removal calls may give a second line.
grep -q 'attached again' /board/log/unitbus.out || fail "unitbus printed no re-attach line"
echo "303-nrv-main-restart-under-unitbus: ok"
