#!/bin/bash
# Chromium walks the status pages of the whole system: nrv_main, unitbus and
# the four simulated units behind the web server. Login, the overview with
# the four units, the I/O unit's page showing a value the simulator changed
# on reload, sign-out; Back from a unit's page asks for the overview again;
# the pages in German; a user without the rights on a unit sees the refusal.
# Reads of the overview while it refreshes itself each see one whole page.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"
: "${NRV_NODE_MODULES:?set NRV_NODE_MODULES to the node_modules of tests/browser}"

root=$(pwd)
browse() { NODE_PATH=$NRV_NODE_MODULES HOME=/tmp node "$root/tests/browser/status.js" "$@"; }
line() { echo "$out" | sed -n "s/^$1 //p" | sed -n "${2:-1}p"; }

start_monitoring four-standard.scn
# New units are reset at first sight; a re-detection (command 1 of the pages'
# slot) sets them up.
for u in 0 1 2 3; do wait_for "unit $((u + 1)) not seen" 60 field_is "unit_status[$u]+12" u8 6; done
nrvseg set 'client_slots[3]+0' u8 1 >/dev/null
set_up() { field_is "unit_config[$1]+9" u8 $(($1 + 2)) && ! field_is "unit_status[$1]+12" u8 6; }
for u in 0 1 2 3; do
  wait_for "unit $((u + 1)) not set up: state $(nrvseg get "unit_status[$u]+12" u8)" 60 set_up $u
done
cd "$root"
sim/web start
trap '"$root/sim/web" stop; stop_everything' EXIT

out=$(browse login:admin:pelvo rows watch)
echo "$out"
# Two refreshes at least: a slow read on a busy host may span a third.
read -r refreshes _ _ rows <<<"$(line watched)"
[ "${refreshes:-0}" -ge 2 ] && [ "$rows" = 4 ] || fail "the overview read while it refreshed itself: $(line watched)"
session=$(nrvseg get admin_session+4 u32)
expect_eq "$(echo "$out" | grep -c '^row ')" 4 "units on the overview"
case "$(line row 1)" in "IO-Rack1|I/O unit|"*) ;; *) fail "first row: $(line row 1)" ;; esac
case "$(line row 4)" in "Fan-4|Fan control unit|"*) ;; *) fail "fourth row: $(line row 4)" ;; esac

io=$(printf '110010117%.10u' "$session")
before=$(nrvseg get 'unit_status[0]+80' i32)
units 1 value 2 612
value_moved() { [ "$(nrvseg get 'unit_status[0]+80' i32)" != "$before" ]; }
wait_for "value not taken" 30 value_moved
now=$(nrvseg get 'unit_status[0]+80' i32)
out=$(browse "open:$io" reload heading values signout)
echo "$out"
expect_eq "$(line title)" "IO-Rack1" "I/O page heading"
case "$(line value 2)" in *"|$now "*) ;; *) fail "value $now not shown: $(line value 2)" ;; esac
case "$(line url 2)" in *"nrvlogin.cgi?0120101"*) ;; *) fail "sign-out address: $(line url 2)" ;; esac
expect_eq "$(nrvseg get admin_session u8)" 0 "administrator session after the sign-out"

# Back from a unit's page to the overview: Chromium's back/forward cache is
# on, as it ships; the overview is asked for again at its own address (its
# refresh would move on to page 101), not shown as it was left.
out=$(browse login:admin:pelvo unit:1 back rows)
echo "$out"
case "$(line url 2)" in *"nrvstatus.cgi?110"*) ;; *) fail "unit 1's page: $(line url 2)" ;; esac
read -r url asked shown <<<"$(line back)"
case "$url" in *"nrvstatus.cgi?10"[01]"0101"*) ;; *) fail "Back went to $url" ;; esac
[ "${asked:-0}" -ge 1 ] && [ "$shown" = "$url" ] || fail "the overview was not asked for again: $(line back)"
expect_eq "$(echo "$out" | grep -c '^row ')" 4 "units on the overview after Back"

# German texts; user 1 loses the view of unit 2.
printf 'texts /home/hb2/web_f.txt\nuser_table+720 u32 0xFFFF00FF\n' > /tmp/german.fixture
nrvseg fixture /tmp/german.fixture
out=$(browse login:nrv:tuk rows)
echo "$out"
expect_eq "$(echo "$out" | grep -c '^row ')" 3 "units user 1 may see"
case "$(line row 3)" in "Fan-4|Lüftersteuerung|"*) ;; *) fail "German row of unit 4: $(line row 3)" ;; esac
user1=$(nrvseg get 'sessions[0]+4' u32)
out=$(browse "open:$(printf '111020101%.10u' "$user1")" heading)
expect_eq "$(line title)" "Für diese Seite fehlen Ihnen die Rechte" "unit 2 for user 1"
echo "browser status pages: ok"
