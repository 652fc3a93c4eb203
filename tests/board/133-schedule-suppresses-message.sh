#!/bin/bash
# A weekly schedule with action 21 holds back the climate unit's temperature
# message whose schedule mask has bit 0: too hot stays ok while the schedule
# is on, and goes high once it is switched off.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

start_monitoring climate-alarm.scn
set_up_unit1
cool=$(nrvseg get 'unit_config[0]+1572' i32)
units 1 value 1 $((cool / 4 + 5))
wait_for "temperature not ok: $(nrvseg get 'unit_status[0]+3761' u8)" 60 field_is 'unit_status[0]+3761' u8 4

# Schedule 0: every day, all day, action 21; message 0 of unit 1 listens to bit 0.
nrvseg set general_settings+212 u8 9 >/dev/null
nrvseg set general_settings+220 text6 00:00 >/dev/null
nrvseg set general_settings+268 text6 24:00 >/dev/null
nrvseg set general_settings+324 u8 21 >/dev/null
nrvseg set general_settings+316 u8 1 >/dev/null
nrvseg set 'unit_config[0]+6833' u8 1 >/dev/null
wait_for "schedule not on" 10 field_is system_state+146 u8 1

high=$(nrvseg get 'unit_config[0]+1332' i32)
units 1 value 1 $((high / 4 + 5))
wait_for "temperature not read: $(nrvseg get 'unit_status[0]+76' i32)" 30 \
  field_is 'unit_status[0]+76' i32 $(((high / 4 + 5) * 4))
# Longer than the message's delay: it stays ok.
sleep 8
expect_eq "$(nrvseg get 'unit_status[0]+3761' u8)" 4 "message while the schedule holds it back"

nrvseg set general_settings+316 u8 0 >/dev/null
wait_for "schedule not off" 10 field_is system_state+146 u8 0
wait_for "message not high once the schedule is off: $(nrvseg get 'unit_status[0]+3761' u8)" 30 \
  field_is 'unit_status[0]+3761' u8 8
echo "133-schedule-suppresses-message: ok"
