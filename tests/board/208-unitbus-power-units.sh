#!/bin/bash
# The power units of power.scn through unitbus alone: modules, strip and main
# unit are read module by module into their bus images, a "J" reaches the
# unit and its outputs come back, limits travel by "B" and return in
# limit_reports, a strip's pending limits are fetched with "A"/"a", and a
# module that falls silent loses its slots.
set -eu
. "$(dirname "$0")/249-unitbus-lib.sh"

# wait_bus UNIT OFFSET TYPE VALUE: until the bus image holds the value.
wait_bus() {
  nrvseg wait "bus_status[$(($1 - 1))]+$2" "$3" "$4" "$(hang_limit 20)" >/dev/null ||
    fail "unit $1 +$2: got '$(bus "$1" "$2" "$3")', want '$4'"
}
report() { nrvseg get "limit_reports[$(($1 - 1))]+$2" "$3"; }
wait_report() {
  nrvseg wait "limit_reports[$(($1 - 1))]+$2" "$3" "$4" "$(hang_limit 20)" >/dev/null ||
    fail "unit $1 report +$2: got '$(report "$1" "$2" "$3")', want '$4'"
}

start_units power.scn
start_unitbus
for u in 1 2 3 4; do fetch $u; done

# Power modules, type 9, modules 1 and 2: 20 outputs, 6 values.
wait_bus 1 444 u8 20
expect_eq "$(bus 1 1 u8)" 9 "type of unit 1"
expect_eq "$(bus 1 16 i32)" 3101 "serial of unit 1"
expect_eq "$(bus 1 21 u8)" 6 "values of unit 1"
expect_eq "$(bus 1 849 u8)" 3 "modules of unit 1"
expect_eq "$(bus 1 84 i32)" 120 "current of module 1"
expect_eq "$(bus 1 96 i32)" 80 "current of module 2"
expect_eq "$(bus 1 488 i32)" 1 "output 1"
expect_eq "$(bus 1 492 i32)" 0 "output 2"
expect_eq "$(bus 1 $((488 + 4 * 11)) i32)" 1 "output 2 of module 2"
expect_eq "$(nrvseg get 'unit_values[0]+76' i32)" 3102 "serial of module 2's first value"
expect_eq "$(requests 1 | grep -c '^I05')" 0 "no request past module 4"

# Strip, type 18: 20 outlets, 20 values; module serials in limit_reports.
wait_bus 2 444 u8 20
expect_eq "$(bus 2 1 u8)" 18 "type of unit 2"
expect_eq "$(bus 2 21 u8)" 20 "values of unit 2"
expect_eq "$(bus 2 22 u8)" 82 "first outlet value type"
expect_eq "$(bus 2 $((84 + 32)) i32)" 64 "strip current"
expect_eq "$(report 2 $((560 + 4 * 10)) i32)" 3202 "serial of strip module 2"
expect_eq "$(report 2 520 u8)" 2 "slot byte of outlet 1"

# Main unit, type 10: 48 values and 26 outputs.
wait_bus 3 444 u8 26
expect_eq "$(bus 3 1 u8)" 10 "type of unit 3"
expect_eq "$(bus 3 21 u8)" 48 "values of unit 3"
expect_eq "$(bus 3 849 u8)" 30 "modules of unit 3 (bits 1..4)"
expect_eq "$(bus 3 84 i32)" 230000 "first measurement"
expect_eq "$(bus 3 22 u8)" 72 "first measurement type"
expect_eq "$(bus 3 488 i32)" 16 "first main output"
expect_eq "$(bus 3 $((488 + 4 * 25)) i32)" 1 "last main output"

# A "J" of module 2 switches its outputs; the next "i" brings them back.
mark_log
cmd_set 1 416 u8 2
cmd_set 1 1 u32 $((0x2D554450))   # "PDU-"
for k in 0 1 2 3 4 5 6 7; do cmd_set 1 $((56 + 4 * (10 + k))) i32 $((k % 2)); done
handshake 1 send_outputs >/dev/null || fail "output job of unit 1 not answered"
expect_eq "$(requests_since 1 | grep -c '^J02')" 1 "J of module 2"
fetch 1
wait_bus 1 $((488 + 4 * 11)) i32 1
wait_bus 1 $((488 + 4 * 12)) i32 0
wait_bus 1 $((488 + 4 * 13)) i32 1

# Limits of module 1 by "B": the module echoes them in "a".
nrvseg set 'limit_requests[0]+40' i32 11 >/dev/null
nrvseg set 'limit_requests[0]+200' i32 140 >/dev/null
nrvseg set 'limit_requests[0]+360' i32 190 >/dev/null
nrvseg set 'limit_requests[0]+0' u8 1 >/dev/null
fetch 1
wait_report 1 40 i32 11
expect_eq "$(report 1 200 i32)" 140 "second limit of module 1"
expect_eq "$(report 1 360 i32)" 190 "third limit of module 1"
expect_eq "$(requests 1 | grep -c '^B01000B008C00BE')" 1 "B of module 1"

# Strip limits: "B", a bare "b", then "A01" and "a" with the stored limits.
mark_log
nrvseg set 'limit_requests[1]+72' i32 7 >/dev/null   # first limit of slot 8
nrvseg set 'limit_requests[1]+7' u8 1 >/dev/null
fetch 2
wait_report 2 7 u8 1
expect_eq "$(report 2 72 i32)" 7 "first limit of slot 8 back from the strip"
expect_eq "$(requests_since 2 | grep -c '^A01')" 1 "A after the pending byte"

# A module that falls silent loses its slots; module 1 stays.
units 1 module 2 silent on
fetch 1
wait_bus 1 849 u8 1
expect_eq "$(bus 1 $((22 + 3)) u8)" 1 "values of module 2 missing"
expect_eq "$(bus 1 1 u8)" 9 "unit 1 still there"
echo "208-unitbus-power-units: ok"
