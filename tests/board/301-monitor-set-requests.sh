#!/bin/bash
# What the pages ask of a unit through their set requests reaches it: a new
# name (with a character a name may not hold) is sent with request K,
# blank-filled, while the daemon keeps it as the unit's name; an output switched
# on comes back from the unit as its new value. Both requests are cleared.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

start_monitoring io-requests.scn
set_up_unit1
expect_eq "$(nrvseg get 'unit_status[0]+3520' i32)" 0 "output 0 before"

# A new name: "<" becomes a blank.
nrvseg set 'set_requests[3]+243' text11 'Row<7' >/dev/null
nrvseg set 'set_requests[3]+254' u8 1 >/dev/null
nrvseg set 'set_requests[3]+255' u8 1 >/dev/null
wait_for "name request not taken" 30 field_is 'set_requests[3]+255' u8 0
expect_eq "$(nrvseg get 'unit_status[0]+0' text11)" "Row 7" "unit name"
expect_eq "$(nrvseg get 'unit_status[0]+11' u8)" 1 "name locked"
wait_for "no K request with the name: $(requests 1 | grep '^K' || true)" 30 \
  bash -c "grep -q ' rx KRow 7     ' /board/log/unitsim"

# Output 0 switched on from the pages' slot (3): code 2.
nrvseg set 'set_requests[3]+200' u8 2 >/dev/null
wait_for "output 0 not switched on: $(nrvseg get 'unit_status[0]+3520' i32)" 30 \
  field_is 'unit_status[0]+3520' i32 1
expect_eq "$(nrvseg get 'set_requests[3]+200' u8)" 0 "output request after the transfer"
requests 1 | grep -q '^O' || fail "no O request: $(requests 1 | tail -5)"
echo "301-monitor-set-requests: ok"
