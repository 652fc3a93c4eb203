#!/bin/bash
# At first contact every line gets the module request "I". A standard unit
# that answers "C", "D", "c" or "d" is then identified with "L"; one that
# answers anything else stays in the module poll and never gets "L".
set -eu
. "$(dirname "$0")/249-unitbus-lib.sh"

start_units module-answers.scn
start_unitbus
for u in 1 2 3; do
  fetch $u
  expect_eq "$(bus $u 16 i32)" $((100 + u)) "serial of unit $u"
  expect_eq "$(requests $u | grep -v '^I' | head -1)" L4C "identification of unit $u"
done

rc=0
handshake -t 3000 4 fetch >/dev/null 2>&1 || rc=$?
expect_eq "$rc" 3 "fetch of the unit that answers x"
expect_eq "$(requests 4 | grep -vc '^I0')" 0 "requests other than the module request on line 4"
[ "$(requests 4 | wc -l)" -ge 3 ] || fail "line 4 polled again and again"

units 4 module_answer d
fetch 4
expect_eq "$(bus 4 16 i32)" 104 "serial of unit 4 once it answers d"
echo "207-unitbus-module-answers: ok"
