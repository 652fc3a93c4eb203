#!/bin/bash
# Chromium on the I/O unit's configuration page with nrv_main, unitbus and the
# simulated units (config-pages.scn) behind the board's web server: the
# administrator types a new unit name and a new sensor name and sends the
# form; the page after the post shows both and says they were saved, nrv_main
# saves the sensor name in NRV.CFG and sends the unit name to the unit. The
# page returns to the overview after 120 s (on the page's own clock), but not
# once something was typed into it, nor while it shows a refused entry, and
# its note then says so. Back after a post brings the page left back from
# the browser's cache: it shows again what is stored, says it returns, and
# does; so does a page whose entries Reset put back (one holding a refused
# entry stays).
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"
: "${NRV_NODE_MODULES:?set NRV_NODE_MODULES to the node_modules of tests/browser}"


start_live
play config-pages.scn 1:2
nrvseg set general_settings+5 u8 1 >/dev/null
mark_log
out=$(browse "open:$(cfg_query 47 1 1 "$admin_slot")" fill:p020:WebRack9 fill:p022:Outlet-east ok value:p020 value:p022 \
  done)
echo "$out"
expect_eq "$(line done)" "Saved." "the line under the heading after the post"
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

returns="Without a change this page returns to the overview after 120 s. Typing into the form stops this."
stays="This page stays: the form holds entries not yet saved."
# Back after a post: what was typed there is no longer unsaved.
out=$(browse clock "open:$(cfg_query 47 1 1 "$admin_slot")" fill:p022:Back-posted ok done back value:p022 note later:125)
echo "$out"
expect_eq "$(line done)" "Saved." "the line after the post left by Back"
read -r url how restored <<<"$(line back)"
case "$url" in *"nrvget.cgi?470101"*) ;; *) fail "Back led to $url" ;; esac
# Only a page the cache brought back holds what was typed: the case this is about.
expect_eq "$restored" "$url" "the page the back/forward cache brought back"
expect_eq "$how" fresh "the page brought back asked the server again"
expect_eq "$(line value)" "p022 Back-posted" "the stored name on the page after Back"
expect_eq "$(line note)" "$returns" "the note after Back"
case "$(line url 3)" in *"nrvstatus.cgi?100"*) ;; *) fail "the page after Back did not return: $(line url 3)" ;; esac
# Reset puts back what was typed: the page returns again, and says so.
out=$(browse clock "open:$(cfg_query 47 1 1 "$admin_slot")" fill:p022:Half-typed note reset value:p022 note later:125)
echo "$out"
expect_eq "$(line note 1)" "$stays" "the note once typed into"
expect_eq "$(line value)" "p022 Back-posted" "the stored name after Reset"
expect_eq "$(line note 2)" "$returns" "the note after Reset"
case "$(line url 2)" in *"nrvstatus.cgi?100"*) ;; *) fail "the page put back by Reset did not return: $(line url 2)" ;; esac

# Left alone the page returns to the overview; typed into, it stays with what was typed.
out=$(browse clock "open:$(cfg_query 47 1 1 "$admin_slot")" later:125)
echo "$out"
case "$(line url 2)" in *"nrvstatus.cgi?100"*) ;; *) fail "the page left alone did not return: $(line url 2)" ;; esac
out=$(browse clock "open:$(cfg_query 47 1 1 "$admin_slot")" fill:p022:Half-typed later:125 value:p022 note)
echo "$out"
case "$(line url 2)" in *"nrvget.cgi?47"*) ;; *) fail "the page typed into went on to $(line url 2)" ;; esac
expect_eq "$(line value)" "p022 Half-typed" "what was typed, still there"
expect_eq "$(line note)" "$stays" "the note once typed into"
# A post with a refused entry: the page shows it to be mended, stays, and
# says so; Reset puts back the refused entry, which is not saved either.
out=$(browse clock "open:$(cfg_query 47 1 1 "$admin_slot")" fill:p023:abc ok reset later:125 value:p023 note)
echo "$out"
case "$(line url 3)" in *"nrvget.cgi?670101"*) ;; *) fail "the page with a refused entry went on to $(line url 3)" ;; esac
expect_eq "$(line value)" "p023 abc" "the refused entry, still there"
expect_eq "$(line note)" "$stays" "the note with a refused entry"
echo "432-browser-config-unit: ok"
