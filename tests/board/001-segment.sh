#!/bin/bash
# The first program of a board creates one segment and one semaphore, group-only;
# nrvseg reads and writes fields by region, record and offset.
set -eu
. "$(dirname "$0")/lib.sh"

nrvseg create
segs=$(ipcs -m | awk '$1 == "0x000004d2"')
[ "$(echo "$segs" | wc -l)" = 1 ] || fail "one segment under key 1234: $segs"
set -- $segs
expect_eq "$5" 407764 "segment size"
expect_eq "$4" 660 "segment mode"
sems=$(ipcs -s | awk '$1 == "0x00000064"')
set -- $sems
expect_eq "$4" 660 "semaphore mode"
expect_eq "$5" 1 "semaphores in the set"

# A second program attaching finds both as they are.
nrvseg create
expect_eq "$(ipcs -m | awk '$1 == "0x000004d2"' | wc -l)" 1 "segments after a second attach"

nrvseg set 'client_slots[3]+86' u8 1
expect_eq "$(nrvseg get 'client_slots[3]+86' u8)" 1 "slot 3 byte +86"
expect_eq "$(nrvseg get client_slots+1430 u8)" 1 "the same byte from the region start"
nrvseg set system_state+4 text20 V2.95.00
expect_eq "$(nrvseg get system_state+4 text20)" V2.95.00 "version text"
nrvseg set 'unit_config[1]+9' u8 2
expect_eq "$(nrvseg get unit_config+8109 hex1)" 02 "unit type byte of unit 2"
nrvseg dump system_state+4 16 | grep -q '|V2.95.00........|' || fail "dump shows the text"
nrvseg wait 'client_slots[3]+86' u8 1 1 || fail "wait for a value that is there"
! nrvseg get 'client_slots[9]' u8 2>/dev/null || fail "index past the last slot accepted"
! nrvseg get system_state+350 u32 2>/dev/null || fail "field past the record accepted"
echo "001-segment: ok"
