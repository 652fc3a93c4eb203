#!/bin/bash
# A unit changes type and serial. Values and outputs carry the serial, so it
# shows at once; the type only comes with an identification, which a unit asks
# for by reporting state 3 (its received parts are cleared once on the change
# into state 3).
set -eu
. "$(dirname "$0")/249-unitbus-lib.sh"

start_units four-standard.scn
start_unitbus 64 1
fetch 1
idle 1
expect_eq "$(bus 1 1 u8)" 2 "type before"

units 1 type 3 , serial 999 , name Swapped
fetch 1
idle 1
expect_eq "$(bus 1 16 i32)" 999 "serial from the value answer"
expect_eq "$(bus 1 1 u8)" 2 "type without identification"
expect_eq "$(bus 1 3 text11)" "IO-Rack1  " "name without identification"

units 1 state 3
mark_log
fetch 1
idle 1
expect_eq "$(answered_since 1 | tr '\n' ' ')" "V56 P50 " "the fetch that sees state 3"
expect_eq "$(bus 1 20 u8)" 3 "reported state"
expect_eq "$(bus 1 848 u8)" 0 "received parts cleared on the change into state 3"

mark_log
fetch 1
idle 1
expect_eq "$(answered_since 1 | tr '\n' ' ')" "L4C V56 P50 " "identification while in state 3"
expect_eq "$(bus 1 1 u8)" 3 "type after identification"
expect_eq "$(bus 1 3 text11)" "Swapped   " "name after identification"
expect_eq "$(bus 1 848 u8)" 7 "received parts in state 3 again"

units 1 state 1
fetch 1
idle 1
mark_log
fetch 1
expect_eq "$(answered_since 1 | tr '\n' ' ')" "V56 P50 " "plain fetch once the state is 1"
expect_eq "$(bus 1 20 u8)" 1 "reported state"
echo "203-unitbus-type-change: ok"
