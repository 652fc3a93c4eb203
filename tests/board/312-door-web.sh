#!/bin/bash
# The pages' door request (their slot's door byte, 4 = open) opens the locked
# door: the request is taken and the unlock reaches the unit. After the open
# time the door locks again by itself: its lock contact reads closed, the
# lock command follows the unlock at the unit and the door message shows the
# locked door again.
set -eu
. "$(dirname "$0")/329-door-lib.sh"
locked_door
mark_log
open_by web 'set_requests[3]+240'
# The lock command (1 for this kind: switch value 0) after the unlock.
relocked() { requests_since 1 | sed -n '/^O01D0001/,$p' | grep -q '^O01D0000'; }
wait_for "no lock command after the unlock: $(requests_since 1 | grep '^O' | uniq | tr '\n' ' ')" 60 relocked
wait_for "door not locked again: door message $(nrvseg get 'unit_status[0]+3761' u8)" 60 \
  field_is 'unit_status[0]+3761' u8 13
echo "312-door-web: ok"
