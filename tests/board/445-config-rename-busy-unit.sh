#!/bin/bash
# A unit name posted on page 67 for a climate unit whose fan does not follow
# the daemon's switch, so that nrv_main asks for its output again in every
# block: the name still reaches the unit with request K within seconds, and
# the outputs go on being sent after it.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"

start_live
play config-pages.scn 3:4
nrvseg set general_settings+5 u8 1 >/dev/null
# Warm: nrv_main switches the fan on; the unit keeps reporting it off.
units 3 value 1 40
(while :; do prog unitsim set 3 output_value 1 0 >/dev/null 2>&1 || true; sleep 0.2; done) &
forcer=$!
trap 'kill $forcer 2>/dev/null; stop_live' EXIT
mark_log
o_sent() { [ "$(requests_since 3 | grep -c '^O')" -ge 3 ]; }
wait_for "the fan is not asked for again and again: $(requests_since 3 | tail -3)" 60 o_sent

mark_log
cfg_post 67 3 1 "$admin_slot" 'p020=Clima-new&ok=OK' >/dev/null
name_sent() { requests_since 3 | grep -q '^KClima-new'; }
wait_for "the unit got no K with the name: $(requests_since 3 | cut -c1-12 | sort | uniq -c)" 20 name_sent
expect_eq "$(nrvseg get 'set_requests[21]+255' u8)" 0 "name request taken"
outputs_after() { requests_since 3 | sed -n '/^KClima-new/,$p' | grep -q '^O'; }
wait_for "no output job after the name" 20 outputs_after
echo "445-config-rename-busy-unit: ok"
