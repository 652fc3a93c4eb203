#!/bin/bash
# Chromium on the access unit's status page with nrv_main, unitbus and the
# simulated access unit (access-door.scn) behind the board's web server: the
# page follows the door contact that the simulator opens and closes.
set -eu
. "$(dirname "$0")/239-views-live-lib.sh"
: "${NRV_NODE_MODULES:?set NRV_NODE_MODULES to the node_modules of tests/browser}"

browse() { NODE_PATH=$NRV_NODE_MODULES HOME=/tmp node "$live_root/tests/browser/views.js" "$@"; }
line() { echo "$out" | sed -n "s/^$1 //p" | sed -n "${2:-1}p"; }
access=$(printf '111010117%.10u' "$live_session")
contact() { nrvseg get 'unit_status[0]+76' i32; }

start_live
play access-door.scn 1:3
wait_for "door contact not closed: $(contact)" 30 field_is 'unit_status[0]+76' i32 1
# Door 1 locks once its lock contact reads closed; opening it is then a break-in.
wait_for "door 1 not locked: door message $(nrvseg get 'unit_status[0]+3761' u8)" 60 \
  field_is 'unit_status[0]+3761' u8 13
out=$(browse "open:$access" door:1)
echo "$out"
closed=$(line door)

units 1 value 1 0
wait_for "door contact not open: $(contact)" 30 field_is 'unit_status[0]+76' i32 0
# The contact is read at once, the door's message at the next evaluation:
# opened without a granted access, it turns to alarm (5).
wait_for "door 1 not in alarm: door message $(nrvseg get 'unit_status[0]+3761' u8)" 30 \
  field_is 'unit_status[0]+3761' u8 5
out=$(browse "open:$access" door:1)
echo "$out"
opened=$(line door)
[ "$opened" != "$closed" ] || fail "door 1 shows the same after the contact opened: $opened"
case "$opened" in Alarm\|*) ;; *) fail "door 1 after the contact opened: $opened" ;; esac

units 1 value 1 1
wait_for "door contact not closed again: $(contact)" 30 field_is 'unit_status[0]+76' i32 1
wait_for "door 1 not locked again: door message $(nrvseg get 'unit_status[0]+3761' u8)" 60 \
  field_is 'unit_status[0]+3761' u8 13
out=$(browse "open:$access" door:1 reload door:1)
echo "$out"
[ "$(line door 1)" != "$opened" ] || fail "door 1 shows the same after the contact closed: $(line door 1)"
echo "407-browser-access-live: ok"
