#!/bin/bash
# A page's edit of a sensor name and a limit, marked changed, is saved in
# NRV.CFG after the save delay and is there again after a restart
# of nrv_main (the unit reports an ordinary state, so it is not set up anew).
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

start_monitoring climate-alarm.scn
set_up_unit1

nrvseg set 'unit_config[0]+70' text21 'Rack 7 inlet' >/dev/null
nrvseg set 'unit_config[0]+1332' i32 123 >/dev/null
nrvseg set 'unit_config[0]+0' u8 1 >/dev/null
wait_for "the edit never reached NRV.CFG" 30 grep -qaF 'Rack 7 inlet' NRV.CFG
wait_for "the change mark was not cleared" 10 field_is 'unit_config[0]+0' u8 0

# unitbus goes with the segment; the unit simulator plays on.
kill "$unitbus_pid"
wait "$unitbus_pid" 2>/dev/null || true
unitbus_pid=
kill -TERM "$daemon_pid"
wait "$daemon_pid" || fail "nrv_main ended with an error: $(cat /board/log/nrv_main.out)"
daemon_pid=

start_nrv_main
expect_eq "$(nrvseg get 'unit_config[0]+70' text21)" "Rack 7 inlet" "sensor name loaded from NRV.CFG"
start_unitbus
wait_for "unit 1 not in its ordinary state after the restart: $(nrvseg get 'unit_status[0]+12' u8)" 60 \
  field_is 'unit_status[0]+12' u8 1
expect_eq "$(nrvseg get 'unit_config[0]+70' text21)" "Rack 7 inlet" "sensor name after the restart"
expect_eq "$(nrvseg get 'unit_config[0]+1332' i32)" 123 "high limit after the restart"
echo "107-config-survives-restart: ok"
