#!/bin/bash
# An answer with a wrong checksum is not taken: the request times out and is
# tried again. A unit whose every answer is spoilt is lost like a silent one.
set -eu
. "$(dirname "$0")/249-unitbus-lib.sh"

start_units four-standard.scn
start_unitbus
fetch 1
idle 1

units 1 bad_checksum 1 , value 1 222
mark_log
fetch 1
expect_eq "$(requests_since 1 | tr '\n' ' ')" "V56 V56 P50 " "the spoilt answer's request again"
expect_eq "$(bus 1 84 i32)" 222 "value from the repeated answer"
idle 1

units 1 bad_checksum always
rc=0
handshake 1 fetch >/dev/null 2>&1 || rc=$?
expect_eq "$rc" 2 "fetch with every answer spoilt ends with the unit lost"
expect_eq "$(bus 1 1 u8)" 0 "type after the reset"

units 1 bad_checksum off
fetch 1
expect_eq "$(bus 1 1 u8)" 2 "type once the answers are right again"
echo "202-unitbus-bad-checksum: ok"
