#!/bin/bash
# Chromium on the access, combination and logic pages with nrv_main, unitbus
# and the simulated access unit of access-door.scn (code readers at both
# doors) behind the board's web server: the administrator stores a door code
# with its reader boxes, builds an alarm combination with the selects and
# sets a shutdown server; NRV.ACC, NRV.CMB and the listings follow, and the
# test button raises its byte. A view-only user's posts, forged from a page
# the user may open, get the no-rights page alone and change no table.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"
: "${NRV_NODE_MODULES:?set NRV_NODE_MODULES to the node_modules of tests/browser}"

download=/home/nrv/download

start_live
play access-door.scn 1:3
nrvseg set general_settings+5 u8 1 >/dev/null

# Door 2 of unit 1, code 2, both readers: NRV.ACC at 16 + 88 + 10 and the
# flag at 16 + 88 + 80 + 1.
out=$(browse "open:$(cfg_query 48 1 2 "$admin_slot")" fill:p051:2468 check:p061:0 check:p061:1 ok \
  value:p051 checked:p061:0 checked:p061:1)
echo "$out"
expect_eq "$(line value) $(line checked 1) $(line checked 2)" "p051 2468 p061 0 1 p061 1 1" "code and boxes after the post"
acc_saved() { [ "$(file_text /home/hb2/NRV.ACC 114 10)" = 2468 ] && [ "$(file_bytes /home/hb2/NRV.ACC 185 1)" = 3 ]; }
wait_for "NRV.ACC lacks the code: '$(file_text /home/hb2/NRV.ACC 114 10)' flags $(file_bytes /home/hb2/NRV.ACC 185 1)" 30 acc_saved

# Combination row 0 (unit 1, output 1) with the selects: door 1 open is not
# closed (12, closed not locked), OR weekly schedule 2 OK; then OR unit 1's
# sensor 2 is not unlocked from the web (17); result option 1. Its 16 bytes
# at 16 + 20 * 0 of NRV.CMB; the fourth condition and L2 stay as the form
# sends them (none, OK, AND).
touch /tmp/before-combination
sleep 1
out=$(browse "open:$(cfg_query 49 1 1 "$admin_slot")" select:S1:29 select:I1:01 select:M1:0C select:L1:01 \
  select:S2:F2 select:L3:01 select:S3:2A select:I3:01 select:M3:11 select:RE:01 ok value:S1 value:M3)
echo "$out"
expect_eq "$(line value 1) $(line value 2)" "S1 29 M3 11" "selects on the page after the post"
row0="1 1 140 10 2 4 1 1 2 145 0 0 4 0 1 1"
cmb_saved() { [ "$(file_bytes /home/hb2/NRV.CMB 16 16)" = "$row0" ]; }
wait_for "NRV.CMB lacks row 0: $(file_bytes /home/hb2/NRV.CMB 16 16)" 30 cmb_saved
cmb_listed() {
  [ "$download/combination.log" -nt /tmp/before-combination ] &&
    grep -qaE 'IF +1/1: Door 1 open +is not +Closed not locked' "$download/combination.log"
}
wait_for "combination.log not rewritten with the new condition" 30 cmb_listed

# Logic group 2: condition 1 is weekly schedule 1; server 2 of the group
# (index 11) named, addressed, with port, delay and its box.
touch /tmp/before-server
sleep 1
out=$(browse "open:$(cfg_query 51 1 2 "$admin_slot")" select:S1:F1 fill:p2001:ups-west fill:p2011:10.0.0.7 \
  fill:p2021:6010 fill:p2031:30 check:p2041:1 ok value:p2001 checked:p2041:1)
echo "$out"
expect_eq "$(line value) $(line checked)" "p2001 ups-west p2041 1 1" "server on the page after the post"
server=$((16 + 3200 + 80 + 44 * 11))
srv_saved() {
  [ "$(file_text /home/hb2/NRV.CMB "$server" 21)" = ups-west ] &&
    [ "$(file_text /home/hb2/NRV.CMB $((server + 21)) 17)" = 10.0.0.7 ] &&
    [ "$(file_bytes /home/hb2/NRV.CMB $((server + 38)) 6)" = "122 23 1 0 30 0" ] &&
    [ "$(file_bytes /home/hb2/NRV.CMB $((16 + 3200 + 20)) 3)" = "10 1 4" ]
}
wait_for "NRV.CMB lacks the server: $(file_bytes /home/hb2/NRV.CMB "$server" 44)" 30 srv_saved
srv_listed() { [ "$download/sd_combination.log" -nt /tmp/before-server ] && grep -qa ups-west "$download/sd_combination.log"; }
wait_for "sd_combination.log not rewritten with the server" 30 srv_listed

# The test button sets its byte and stores nothing.
nrvseg set 'client_slots[3]+385' u8 0 >/dev/null
browse "open:$(cfg_query 51 1 2 "$admin_slot")" fill:p2001:other press:test
expect_eq "$(nrvseg get 'client_slots[3]+385' u8)" 1 "test request"
expect_eq "$(nrvseg get "shutdown_servers+$((44 * 11))" text21)" ups-west "server name after the test button"

# User 3 may only view unit 1: page 49 opens, and the posts forged from it
# are refused with the no-rights text alone.
nrvseg set 'client_slots[3]+385' u8 0 >/dev/null
grant 3 1 1
before=$(config_tables)
out=$(browse "open:$(cfg_query 49 1 1 3)" body \
  "fetch:$(cfg_query 48 5 2 3):p021=1&p051=9999&p061=0&ok=1" \
  "fetch:$(cfg_query 49 5 1 3):p021=0&S1=00&L1=00&ok=1" \
  "fetch:$(cfg_query 71 5 2 3):p2001=forged&p2041=1&ok=1" \
  "fetch:$(cfg_query 71 5 2 3):test=t")
echo "$out"
case "$(line body)" in *"Door 1 open"*) ;; *) fail "the view-only user's page 49: $(line body)" ;; esac
for i in 1 2 3 4; do
  expect_eq "$(line fetch "$i")" "200 You have no rights for this page Without a change this page returns to the overview after 30 s." "forged post $i"
done
expect_eq "$(config_tables)" "$before" "tables after the forged posts"
echo "436-browser-config-tables: ok"
