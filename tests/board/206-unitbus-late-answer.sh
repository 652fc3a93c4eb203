#!/bin/bash
# An answer that comes after the 500 ms answer time-out: the request is sent
# again, and the late bytes, left on the line, are read together with the
# answer to the repeated request; the fetch still completes with right values.
set -eu
. "$(dirname "$0")/249-unitbus-lib.sh"

start_units four-standard.scn
start_unitbus 64 3
fetch 3
idle 3

units 3 late 800 1
mark_log
fetch 3
# When the start of the second answer is read in the same tick as the end of
# the late one, it replaces the late frame before evaluation; its length is
# then wrong and "V" goes out once more (on a busy host, a slow tick can add
# further rounds of the same). Each time-out unitbus printed is a request
# sent again; one that slept past the late answer saw it in time.
got=$(requests_since 3 | tr '\n' ' ')
timeouts=$(tail -n +"$((out_mark + 1))" /board/log/unitbus.out | grep -c "^Timeout Unit 3:" || true)
[[ "$got" =~ ^V56\ (V56\ )*P50\ $ ]] || fail "requests around the late answer: $got"
sent=$(grep -o V56 <<<"$got" | wc -l)
[ "$sent" -ge $((1 + timeouts)) ] || fail "$timeouts time-outs, but the request went out $sent times: $got"
[ "$timeouts" -gt 0 ] || echo "unitbus saw the late answer in time (no time-out printed): $got"
expect_eq "$(bus 3 0 u8)" 2 "status"
expect_eq "$(bus 3 88 i32)" 400 "value 1"
expect_eq "$(bus 3 92 i32)" 1013 "value 2"
expect_eq "$(bus 3 488 i32)" 1 "output 0"
echo "206-unitbus-late-answer: ok"
