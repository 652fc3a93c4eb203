#!/bin/bash
# The pages' door request (their slot's door byte, 4 = open) opens the locked
# door: the request is taken and the unlock reaches the unit.
set -eu
. "$(dirname "$0")/329-door-lib.sh"
locked_door
open_by web 'set_requests[3]+240'
echo "312-door-web: ok"
