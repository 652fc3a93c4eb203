#!/bin/bash
# A combination switches the I/O unit's relay with the climate unit's
# temperature alarm: combination 40 (unit 2, output 0) holds one condition,
# unit 1's message 1 at 8 (high). The request goes through the daemon's own
# set-request slot to unitbus, the I/O unit receives "O" and reports its
# output on; when the alarm goes, "O" again and the output is off.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

scn=/tmp/combination-relay.scn
cp "$scenarios/climate-alarm.scn" "$scn"
cat >>"$scn" <<'SCN'

unit 2
type 2
version 0x21
name IO-Rack2
pace instant
serial 4712
state 4
sensor 0x31 D 0
output 0x91 D 0
SCN

# The relay's value changes in nrv_main before unitbus sends the "O".
o_sent() { requests_since 2 | grep -q '^O'; }
both_units_are() { field_is 'unit_status[0]+12' u8 "$1" && field_is 'unit_status[1]+12' u8 "$1"; }
start_monitoring "$scn"
wait_for "units not seen as changed" 60 both_units_are 6
nrvseg set 'client_slots[3]+0' u8 1 >/dev/null
wait_for "units not set up" 60 both_units_are 1

# Combination 40 as the pages set it (setting a unit up resets its own):
# condition 1 = (unit 1, number 1, state 8), no others, action 1.
nrvseg set 'combinations[40]+0' u8 1 >/dev/null
nrvseg set 'combinations[40]+1' u8 1 >/dev/null
nrvseg set 'combinations[40]+2' u8 8 >/dev/null
for o in 3 7 10; do nrvseg set "combinations[40]+$o" u8 0 >/dev/null; done
nrvseg set 'combinations[40]+15' u8 1 >/dev/null
nrvseg set 'client_slots[3]+25' u8 1 >/dev/null
wait_for "combination change not taken" 10 field_is 'client_slots[3]+25' u8 0
expect_eq "$(nrvseg get 'combinations[40]+15' u8)" 1 "action of the loaded combination"
expect_eq "$(nrvseg get 'unit_status[1]+3437' u8)" 9 "output type of the relay"

climate_cool
wait_for "relay not off while ok: $(nrvseg get 'unit_status[1]+3520' i32)" 30 field_is 'unit_status[1]+3520' i32 0

mark_log
units 1 value 1 "$hot"
wait_for "message 1 not high" 30 field_is 'unit_status[0]+3761' u8 8
wait_for "relay not switched on: $(nrvseg get 'unit_status[1]+3520' i32)" 30 field_is 'unit_status[1]+3520' i32 1
wait_for "no O frame to the I/O unit: $(requests_since 2 | tail -5)" 10 o_sent
expect_eq "$(nrvseg get 'set_requests[9]+200' u8)" 0 "request taken by the transfer"
# The active-input list names the alarm.
expect_eq "$(nrvseg get 'active_inputs[0]' text7)" "1/1: " "first active input"

mark_log
units 1 value 1 "$cool"
wait_for "message 1 not back to ok" 30 field_is 'unit_status[0]+3761' u8 4
wait_for "relay not switched off: $(nrvseg get 'unit_status[1]+3520' i32)" 30 field_is 'unit_status[1]+3520' i32 0
wait_for "no O frame when the alarm went: $(requests_since 2 | tail -5)" 10 o_sent
echo "360-combination-relay: ok"
