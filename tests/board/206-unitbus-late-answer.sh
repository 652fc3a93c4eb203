#!/bin/bash
# An answer that comes 2.5 s late, long after the 500 ms answer time-out:
# the request is sent again, and the late bytes, left on the line, are read
# together with the answers to the repeated requests; the fetch still
# completes with right values.
set -eu
. "$(dirname "$0")/249-unitbus-lib.sh"

start_units four-standard.scn
start_unitbus 64 3
fetch 3
idle 3

units 3 late 2500 1
mark_log
fetch 3
# The answers to the repeated requests queue behind the late one on the
# line; when the start of one is read in the same tick as the end of
# another, it replaces that frame before evaluation, its length is then
# wrong and "V" goes out once more, and one still on the line after "P"
# went out can start another round of both. Each time-out unitbus printed
# is a request sent again; only a tick held 2 s could see the late answer
# in time.
got=$(requests_since 3 | tr '\n' ' ')
timeouts=$(tail -n +"$((out_mark + 1))" /board/log/unitbus.out | grep -c "^Timeout Unit 3:" || true)
[[ "$got" =~ ^V56\ (V56\ )+P50\ ((V56\ )+P50\ )*$ ]] || fail "the request was not sent again around the late answer: $got"
sent=$(grep -o V56 <<<"$got" | wc -l)
[ "$timeouts" -gt 0 ] || fail "no answer time-out printed for the late answer: $got"
[ "$sent" -ge $((1 + timeouts)) ] || fail "$timeouts time-outs, but the request went out $sent times: $got"
expect_eq "$(bus 3 0 u8)" 2 "status"
expect_eq "$(bus 3 88 i32)" 400 "value 1"
expect_eq "$(bus 3 92 i32)" 1013 "value 2"
expect_eq "$(bus 3 488 i32)" 1 "output 0"
echo "206-unitbus-late-answer: ok"
