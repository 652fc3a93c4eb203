#!/bin/bash
# Chromium on the I/O unit's configuration page with nrv_main, unitbus and the
# simulated units (config-pages.scn) behind the board's web server: the
# administrator types a new unit name and a new sensor name and sends the
# form; the page after the post shows both, nrv_main saves the sensor name in
# NRV.CFG and sends the unit name to the unit.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"
: "${NRV_NODE_MODULES:?set NRV_NODE_MODULES to the node_modules of tests/browser}"


start_live
play config-pages.scn 1:2
nrvseg set general_settings+5 u8 1 >/dev/null
mark_log
out=$(browse "open:$(cfg_query 47 1 1 "$admin_slot")" fill:p020:WebRack9 fill:p022:Outlet-east ok value:p020 value:p022)
echo "$out"
case "$(line url 2)" in *"nrvget.cgi?670101"*) ;; *) fail "the form went to $(line url 2)" ;; esac
expect_eq "$(line value 1)" "p020 WebRack9" "unit name on the page after the post"
expect_eq "$(line value 2)" "p022 Outlet-east" "sensor name on the page after the post"
expect_eq "$(nrvseg get 'unit_config[0]+5153' text21)" Outlet-east "sensor name in the segment"
saved() { [ "$(file_text /home/hb2/NRV.CFG 5169 21)" = Outlet-east ]; }
wait_for "NRV.CFG lacks the sensor name: $(file_text /home/hb2/NRV.CFG 5169 21)" 30 saved
name_sent() { requests_since 1 | grep -q '^KWebRack9'; }
wait_for "the unit got no K request with the name: $(requests_since 1 | tail -5)" 30 name_sent
expect_eq "$(nrvseg get 'unit_status[0]+0' text11)" WebRack9 "unit name in the segment"

# A fresh page shows what was saved.
out=$(browse "open:$(cfg_query 47 1 1 "$admin_slot")" value:p020 value:p022)
expect_eq "$(line value 1)" "p020 WebRack9" "unit name on a fresh page"
expect_eq "$(line value 2)" "p022 Outlet-east" "sensor name on a fresh page"
echo "432-browser-config-unit: ok"
