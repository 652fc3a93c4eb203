#!/bin/bash
# An operator (rights 4 on the I/O unit) in Chromium, with nrv_main, unitbus
# and the simulated units of config-pages.scn behind the board's web server:
# switching the output on the third tab reaches the unit and the page names
# the output switched; renaming, a field
# only the change right may post, changes nothing and the page comes back;
# "info" toggles the information view and back.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"
: "${NRV_NODE_MODULES:?set NRV_NODE_MODULES to the node_modules of tests/browser}"

# pause_daemon: nrv_main stopped while it does not hold the semaphore, so the
# pages' requests stay in place until it goes on (kill -CONT).
pause_daemon() {
  local sem end=$((SECONDS + $(hang_limit 30)))
  sem=$(ipcs -s | awk '$1 == "0x00000064" { print $2 }')
  while [ $SECONDS -lt $end ]; do
    kill -STOP "$daemon_pid"
    [ "$(ipcs -s -i "$sem" | awk '$1 == "0" && NF == 5 { print $2 }')" = 1 ] && return 0
    kill -CONT "$daemon_pid"
    sleep 0.05
  done
  fail "nrv_main not stopped outside the lock"
}

start_live
play config-pages.scn 1:2
nrvseg set general_settings+1 u8 0 >/dev/null
nrvseg set general_settings+5 u8 1 >/dev/null
grant 2 1 4

# Tab 3 holds the type-11 output (item 2): the operator switches it on.
expect_eq "$(nrvseg get 'unit_status[0]+3528' i32)" 0 "output 3 before"
# nrv_main stands (outside the segment's lock) while the form is sent, so the
# request byte is seen before it is taken.
mark_log
pause_daemon
out=$(browse "open:$(cfg_query 47 1 3 2)" check:p034:1 ok checked:p034:1 done) || { kill -CONT "$daemon_pid"; fail "browser"; }
seen=$(nrvseg get 'set_requests[3]+202' u8 || true)
kill -CONT "$daemon_pid"
echo "$out"
case "$(line url 2)" in *"nrvget.cgi?670103"*) ;; *) fail "the form went to $(line url 2)" ;; esac
expect_eq "$seen" 2 "output request of output 3 (switch on)"
# The page says which output's switch was sent, by its name; the operator saved nothing else.
expect_eq "$(line done)" "Output 3 ($(nrvseg get 'unit_config[0]+5195' text21)): switching on sent to the unit." \
  "the line under the heading"
wait_for "output request not taken: $(nrvseg get 'set_requests[3]+202' u8)" 30 field_is 'set_requests[3]+202' u8 0
# The unit's output frame: three outputs (value and time each), the third on.
switched() { requests_since 1 | grep -q '^O03D[0-9]\{8\}D[0-9]\{8\}D0001'; }
wait_for "the unit got no O frame with output 3 on: $(requests_since 1 | tail -5)" 30 switched
requests_since 1 | grep '^O' | tail -1
wait_for "output 3 not on in the status" 30 field_is 'unit_status[0]+3528' i32 1

# The operator's rename on the same tab (its only tab with an OK button):
# nothing of unit 1 changes and the page comes back with the old names. The
# form posts the switch again; it is taken before the records are compared.
wait_for "change mark not settled" 30 field_is 'unit_config[0]+0' u8 0
unit1() { nrvseg dump 'unit_config[0]' 8100; nrvseg dump 'set_requests[3]' 420; nrvseg get 'unit_status[0]+0' text11; }
before=$(unit1)
output=$(nrvseg get 'unit_config[0]+5195' text21)
out=$(browse "open:$(cfg_query 47 1 3 2)" fill:p020:Forged fill:p022:Forged ok value:p020 value:p022)
echo "$out"
expect_eq "$(line value 1)" "p020 IO-Rack1" "unit name on the page after the rename"
expect_eq "$(line value 2)" "p022 $output" "output name on the page after the rename"
wait_for "repeated switch not taken" 30 field_is 'set_requests[3]+202' u8 0
expect_eq "$(unit1)" "$before" "unit 1 after the operator's rename"

# The administrator's "info" on the sensor tab shows the offset in place of
# the limits, a second "info" the limits again.
out=$(browse "open:$(cfg_query 47 1 1 "$admin_slot")" body press:info body value:p3005 press:info body value:p023)
echo "$out"
views=("$(line body 1)" "$(line body 2)" "$(line body 3)")
for v in 0 2; do
  case "${views[$v]}" in *"High limit"*) ;; *) fail "settings view $v without the limits: ${views[$v]}" ;; esac
  case "${views[$v]}" in *Offset*) fail "settings view $v shows the offset" ;; esac
done
case "${views[1]}" in *Offset*) ;; *) fail "information view without the offset: ${views[1]}" ;; esac
case "${views[1]}" in *"High limit"*) fail "information view shows the limits" ;; esac
expect_eq "$(line value 1)" "p3005 0" "offset field in the information view"
expect_eq "$(nrvseg get 'client_slots[3]+176' u8)" 0 "page state after two toggles"

echo "433-browser-config-operator: ok"
