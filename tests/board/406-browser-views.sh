#!/bin/bash
# Chromium on the views fed from fixtures behind the board's web server: a
# click on a cooling device tab, page 169 switching the wireless-32 page to
# the horizontal layout, and a rack detail post that ends on the wait page
# and its redirect back to the detail page; a power main unit's phase sum
# row, shown only with its option; the words of the liquid-cooling marks.
set -eu
. "$(dirname "$0")/lib.sh"
: "${NRV_NODE_MODULES:?set NRV_NODE_MODULES to the node_modules of tests/browser}"

root=$(pwd)
fix=$root/tests/web/fixtures
browse() { NODE_PATH=$NRV_NODE_MODULES HOME=/tmp node "$root/tests/browser/views.js" "$@"; }
line() { echo "$out" | sed -n "s/^$1 //p" | sed -n "${2:-1}p"; }
load() { nrvseg fixture "$fix/base.fix"; nrvseg fixture "$fix/$1.fix"; }
nrvseg fixture "$fix/base.fix"
stand_in_nrv_main
admin=4294967295

sim/web start
trap '"$root/sim/web" stop' EXIT

load cooling
out=$(browse "open:114010117$admin" tab:3)
echo "$out"
expect_eq "$(line device)" "Slave 2" "device after a click on its tab"
expect_eq "$(nrvseg get 'set_requests[3]+257' u8)" 2 "device chosen"

load wl32
nrvseg set 'unit_status[0]+14' u8 32
out=$(browse "open:129010117$admin" layout togglelayout layout)
echo "$out"
expect_eq "$(line layout 1)" vertical "layout at first"
expect_eq "$(line layout 2)" horizontal "layout after page 169"
expect_eq "$(line cells 2)" 16 "right-hand cells"
expect_eq "$(( $(nrvseg get user_table+1168 u32) & 0x10000 ))" 65536 "layout bit kept"

load rack
out=$(browse "open:173010217$admin" tagname:srv-gamma waitdone)
echo "$out"
case "$(line url 2)" in *"nrvstatus.cgi?174010217"*) ;; *) fail "post address: $(line url 2)" ;; esac
expect_eq "$(line wait)" 3 "wait page delay"
case "$(line url 3)" in *"nrvstatus.cgi?173010217"*) ;; *) fail "redirect: $(line url 3)" ;; esac
expect_eq "$(nrvseg get 'vam_request[0]+168' text21)" srv-gamma "tag name requested"
# A power main unit's phase sum shows only where the option asks for it.
load power
nrvseg set 'unit_config[0]+9' u8 10
out=$(browse "open:118010117$admin" "visible:#feed1 tr.sum")
expect_eq "$(line visible)" "#feed1 tr.sum no" "sum row with the option off"
nrvseg set system_state+319 u8 1
out=$(browse "open:118010117$admin" "visible:#feed1 tr.sum")
expect_eq "$(line visible)" "#feed1 tr.sum yes" "sum row with the option on"
# The liquid-cooling page's marks tell their state in a word: the word of
# the mark's colour shows, the others stay hidden (circuit 1 has a fault and
# a fan warning, circuit 2 is not fitted).
load liquid
# (A step's argument ends at a colon: the marks are counted by nth=.)
marks=("#circuit1 td.mark >> nth=0 >> .alarm yes" "#circuit1 td.mark >> nth=0 >> .ok no"
       "#circuit1 td.mark >> nth=2 >> .warn yes" "#circuit1 td.mark >> nth=3 >> .ok yes"
       "#circuit2 td.mark >> nth=0 >> .none yes" "#circuit2 td.mark >> nth=1 >> .alarm no")
steps=()
for m in "${marks[@]}"; do steps+=("visible:${m% *}"); done
out=$(browse "open:115010117$admin" "${steps[@]}")
echo "$out"
for i in "${!marks[@]}"; do expect_eq "$(line visible $((i + 1)))" "${marks[$i]}" "liquid-cooling mark"; done
echo "browser views: ok"
