#!/bin/bash
# The access unit's page in Chromium (access-door.scn: door 1 locked), with
# nrv_main, unitbus and the simulated unit behind the board's web server: an
# operator's "open" opens the door at the unit. Posts for a unit without
# rights and posts in web mode 0, sent from the page as a forged form, open
# nothing, change nothing and get the no-rights text alone.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"
: "${NRV_NODE_MODULES:?set NRV_NODE_MODULES to the node_modules of tests/browser}"
no_rights="You have no rights for this page Without a change this page returns to the overview after 30 s."

start_live
play access-door.scn 1:3
nrvseg set general_settings+5 u8 1 >/dev/null
# Door 1 locked by its lock output (as the door scenarios set it up).
nrvseg set 'unit_config[0]+4512' i32 1 >/dev/null
nrvseg set 'unit_config[0]+4672' i32 3 >/dev/null
nrvseg set 'unit_config[0]+0' u8 1 >/dev/null
wait_for "door 1 not locked" 60 field_is 'unit_status[0]+3761' u8 13
wait_for "change mark not settled" 30 field_is 'unit_config[0]+0' u8 0
grant 2 1 4
grant 3 2 7

unit1() { nrvseg dump 'unit_config[0]' 8100; nrvseg dump 'set_requests[3]' 420; nrvseg get 'unit_status[0]+0' text11; }
unlocked() { requests_since 1 | grep -q '^O01D0001'; }
forged='p021=0&p036=4&p020=Forged&p022=Forged&ok=OK'
before=$(unit1)
mark_log

# A user with rights on unit 2 only, and the operator in web mode 0.
out=$(browse "open:$(cfg_query 47 1 1 3)" body "fetch:$(cfg_query 67 1 1 3):$forged")
echo "$out"
expect_eq "$(line body)" "$no_rights" "page of a unit without rights"
expect_eq "$(line fetch)" "200 $no_rights" "post for a unit without rights"
nrvseg set general_settings+5 u8 0 >/dev/null
out=$(browse "open:$(cfg_query 47 1 1 2)" "fetch:$(cfg_query 67 1 1 2):$forged" \
  "fetch:$(cfg_query 67 1 1 "$admin_slot"):$forged")
echo "$out"
expect_eq "$(line fetch 1)" "200 $no_rights" "operator's post in web mode 0"
expect_eq "$(line fetch 2)" "200 $no_rights" "administrator's post in web mode 0"
expect_eq "$(unit1)" "$before" "unit 1 after the refused posts"
! unlocked || fail "a refused post unlocked the door"
nrvseg set general_settings+5 u8 1 >/dev/null

# The operator opens door 1: the request is taken and the unlock reaches the unit.
out=$(browse "open:$(cfg_query 47 1 1 2)" check:p036:4 ok)
echo "$out"
case "$(line url 2)" in *"nrvget.cgi?670101"*) ;; *) fail "the form went to $(line url 2)" ;; esac
wait_for "door request not taken" 30 field_is 'set_requests[3]+240' u8 0
wait_for "no unlock at the unit: $(requests_since 1 | tail -5)" 30 unlocked
requests_since 1 | grep '^O' | head -1
echo "434-browser-config-door: ok"
