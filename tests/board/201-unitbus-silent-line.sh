#!/bin/bash
# A unit that falls silent: each unanswered request costs one of ten tries;
# then unitbus clears the bus image and reports the unit lost (status 8),
# while the other lines go on. When it answers again it is identified afresh.
set -eu
. "$(dirname "$0")/249-unitbus-lib.sh"

start_units four-standard.scn
start_unitbus
fetch 2
idle 2
expect_eq "$(bus 2 1 u8)" 3 "unit 2 type before"

units 2 silent on
mark_log
rc=0
handshake 2 fetch >/dev/null 2>&1 || rc=$?
expect_eq "$rc" 2 "fetch of the silent unit ends with the unit lost"
expect_eq "$(bus 2 0 u8)" 8 "status of the silent unit"
expect_eq "$(bus 2 1 u8)" 0 "type after the reset"
expect_eq "$(bus 2 16 i32)" 0 "serial after the reset"
expect_eq "$(bus 2 21 u8)" 0 "value count after the reset"
expect_eq "$(bus 2 444 u8)" 0 "output count after the reset"
expect_eq "$(bus 2 848 u8)" 0 "received parts after the reset"
expect_eq "$(bus 2 84 i32)" 0 "value 0 after the reset"
# Ten tries of the value request, none more before the reset.
expect_eq "$(requests_since 2 | head -10 | sort -u)" V56 "the ten tries"

# The other lines were polled all the while.
fetch 1
expect_eq "$(bus 1 1 u8)" 2 "unit 1 type"

# Back again: the module poll finds it, then it is identified and read.
mark_log
units 2 silent off
fetch 2
expect_eq "$(bus 2 1 u8)" 3 "unit 2 type after it came back"
expect_eq "$(bus 2 16 i32)" 5120 "unit 2 serial after it came back"
expect_eq "$(requests_since 2 | grep -v '^I' | head -3 | tr '\n' ' ')" "L4C V56 P50 " "identification after the module poll"
echo "201-unitbus-silent-line: ok"
