#!/bin/bash
# The power units of power.scn with nrv_main, unitbus and the simulators:
# detection and defaults of a power-module unit, a power strip and a power
# main unit; currents and outlet states in unit_status; a module's level
# above its limit raises its message; an output switched from the pages
# reaches the unit as "J" and comes back; a limit edited in the unit's
# configuration goes out by "B" and returns in limit_reports; the main unit
# publishes 48 values and 26 outputs; a module that falls silent is missing
# and, once every module is silent, the unit is lost, reset by a re-detection
# and found again; taken into service before unitbus has its identity, it is
# set up once the identity is in.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

status() { nrvseg get "unit_status[$(($1 - 1))]+$2" "$3"; }
wait_status() {
  wait_for "unit $1 +$2: got '$(status "$1" "$2" "$3")', want '$4'" "${5:-60}" \
    field_is "unit_status[$(($1 - 1))]+$2" "$3" "$4"
}
report() { nrvseg get "limit_reports[$(($1 - 1))]+$2" "$3"; }

start_monitoring power.scn
for u in 1 2 3 4; do wait_status $u 12 u8 6; done
nrvseg set 'client_slots[3]+0' u8 1 >/dev/null
for u in 1 2 3 4; do wait_status $u 12 u8 1; done
expect_eq "$(nrvseg get 'unit_config[0]+9' u8)" 9 "type of unit 1"
expect_eq "$(nrvseg get 'unit_config[1]+9' u8)" 18 "type of unit 2"
expect_eq "$(nrvseg get 'unit_config[2]+9' u8)" 10 "type of unit 3"
expect_eq "$(nrvseg get 'unit_config[0]+4' u32)" 3101 "serial of unit 1"

# Values: module currents, strip outlets and current, the main unit's 48.
expect_eq "$(status 1 14 u8)" 6 "values of unit 1"
expect_eq "$(status 1 76 i32)" 120 "current of module 1"
expect_eq "$(status 1 88 i32)" 80 "current of module 2"
expect_eq "$(status 2 14 u8)" 20 "values of unit 2"
expect_eq "$(status 2 76 i32)" 1 "outlet 1 of the strip"
expect_eq "$(status 2 $((76 + 4 * 2)) i32)" 0 "outlet 3 of the strip"
expect_eq "$(status 3 14 u8)" 48 "values of the main unit"
expect_eq "$(nrvseg get 'bus_status[2]+444' u8)" 26 "outputs of the main unit"
expect_eq "$(status 3 12 u8)" 1 "main unit with 48 values is fine"

# The level of module 1 above its limit: its current and state report high.
# Sensor states: 4 ok, 9 high.
expect_eq "$(status 1 $((15 + 1)) u8)" 4 "level of module 1 before"
message=$(status 1 3761 u8)
units 1 module 1 value 2 3
wait_status 1 $((15 + 1)) u8 9 30
expect_eq "$(status 1 15 u8)" 9 "current of module 1 takes the level's state"
message_left() { [ "$(status 1 3761 u8)" != "$message" ]; }
wait_for "message of module 1's current still $message" 30 message_left

# Output 2 of module 1 (output 1) switched on from the pages' slot.
mark_log
expect_eq "$(status 1 $((3520 + 4)) i32)" 0 "output 1 before"
nrvseg set 'set_requests[3]+201' u8 2 >/dev/null
wait_status 1 $((3520 + 4)) i32 1 30
j_sent() { requests_since 1 | grep -q '^J01'; }
wait_for "no J request: $(requests_since 1 | grep -v '^I' | tail -3)" 10 j_sent

# A limit of module 1 edited in its configuration: "B" out, "a" back.
high=$(nrvseg get 'unit_config[0]+1332' i32)
nrvseg set 'unit_config[0]+1332' i32 $((high - 7)) >/dev/null
nrvseg set 'unit_config[0]+0' u8 1 >/dev/null
wait_for "limit not reported back: $(report 1 360 i32)" 30 field_is 'limit_reports[0]+360' i32 $(((high - 7) & 0xFFFF))
requests 1 | grep -q '^B01' || fail "no B request"

# Module 2 falls silent: its values are missing; all silent: lost, then back.
units 1 module 2 silent on
wait_for "module 2 not missing" 60 field_is 'bus_status[0]+849' u8 1
units 1 silent on
wait_status 1 12 u8 5 90
# Re-detected while still silent, the lost unit is reset (absent, no serial)
# and comes back as a changed unit. A lost unit that answers before nrv_main
# takes the re-detection is simply back in service: the order is ours to keep.
nrvseg set 'client_slots[3]+0' u8 1 >/dev/null
wait_status 1 12 u8 7 60
# It answers again just after unitbus asked its first module: the second
# answers first, so nrv_main finds the unit changed before the bus has its
# identity. Taking it into service at once then waits for the identity.
timeout "$(hang_limit 10)" tail -n0 -f /board/log/unitsim | grep -q -m1 '^[0-9.]* 1 rx I01' ||
  fail "unitbus does not ask module 1 of unit 1"
units 1 silent off , module 2 silent off
wait_status 1 12 u8 6 90
nrvseg set 'client_slots[3]+0' u8 1 >/dev/null
wait_status 1 12 u8 1 60
echo "351-monitor-power-units: ok"
