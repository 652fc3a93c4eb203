#!/bin/bash
# The SNMP agent's door request (its slot's byte of the lock output, 4 =
# open) opens the locked door: the request is taken and the unlock reaches
# the unit.
set -eu
. "$(dirname "$0")/329-door-lib.sh"
locked_door
open_by snmp 'set_requests[4]+160'
echo "313-door-snmp: ok"
