#!/bin/bash
# Chromium on the configuration pages with nrv_main, unitbus and the simulated
# units of config-pages.scn: signed in through the login form, page 47 of each
# unit and of the central unit, every tab clicked (the address, the selected
# tab, the tab's rows); the climate unit named "<i>x</i>" shows as text; the
# second language's umlauts and the degree signs show right.
set -eu
. "$(dirname "$0")/239-views-live-lib.sh"
: "${NRV_NODE_MODULES:?set NRV_NODE_MODULES to the node_modules of tests/browser}"

browse() { NODE_PATH=$NRV_NODE_MODULES HOME=/tmp node "$live_root/tests/browser/config.js" "$@"; }
line() { echo "$out" | sed -n "s/^$1 //p" | sed -n "${2:-1}p"; }

sed 's/^name Climate-3.*/name <i>x<\/i>/' "$live_root/sim/scenarios/config-pages.scn" > /board/config-pages.scn
start_live
play /board/config-pages.scn 1:2 2:3 3:4 4:5
nrvseg fixture "$live_root/tests/web/login.fixture"

# One sign-in, then each unit's page: its text (and the climate unit's name
# field) from the first tab, then every tab.
units="01 02 03 04 05"
steps=()
for u in $units; do
  steps+=("open:47${u}01" text)
  [ "$u" != 03 ] || steps+=(field:p020)
  steps+=(tabs)
done
all=$(browse login "${steps[@]}")
echo "$all" | grep -v '^text '
n=0
for u in $units; do
  # The unit's findings: from its title on.
  n=$((n + 1))
  out=$(echo "$all" | awk -v n="$n" '/^title / { k++ } k == n')
  tabs=$(line tabs)
  [ "$tabs" -ge 1 ] || fail "no tabs on page 47 of unit $u"
  expect_eq "$(echo "$out" | grep -c '^tab ')" "$tabs" "tabs clicked on unit $u"
  bad=$(echo "$out" | grep '^tab ' | grep -v '^tab [0-9]* url active_' || true)
  [ -z "$bad" ] || fail "unit $u: a tab not followed or not selected: $bad"
  # The rows follow the tabs: tabs of different items never show the same rows.
  same=$(echo "$out" | awk '/^tab / && $5 != "-" { if (($6 in item) && item[$6] != $5) print $2; item[$6] = $5 }')
  [ -z "$same" ] || fail "unit $u: tab $same shows the rows of another item"
  case "$(line text)" in *"Unit "*|*"Central unit"*) ;; *) fail "unit $u: no page body: $(line text)" ;; esac
  case $u in
    01)
      # The I/O unit's first three tabs are its items 0, 1 and 2 (two sensors, a switchable output).
      expect_eq "$(echo "$out" | awk '/^tab [123] / { printf "%s ", $5 }')" "0 1 2 " "items of the I/O unit's tabs" ;;
    03)
      expect_eq "$(line field | sed "s/ *$//")" "p020 <i>x</i>" "the unit name as text in its field"
      case "$(line text)" in *"°C"*) ;; *) fail "no degree sign on the climate unit's page" ;; esac ;;
  esac
done

# The second language: its umlauts and the degree signs as they are.
printf 'texts /home/hb2/web_f.txt\n' > /board/german.fix
nrvseg fixture /board/german.fix
out=$(browse login open:470301 text)
text=$(line text)
case "$text" in *[äöüÄÖÜß]*) ;; *) fail "no umlaut on the German page: $text" ;; esac
case "$text" in *"°C"*) ;; *) fail "no degree sign on the German page: $text" ;; esac
case "$text" in *"Ã"*|*"�"*) fail "text taken as the wrong encoding: $text" ;; esac
echo "411-browser-config-pages: ok"
