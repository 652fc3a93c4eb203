#!/bin/bash
# Chromium as an operator, on boards with every unit kind the simulator
# plays (nrv_main, unitbus and the simulated units behind the board's web
# server): signed in through the form, every status page, every unit's
# configuration page, the access codes, the combinations, the logic and the
# central unit's page reached by clicking only, back through the pages' own
# links (the central unit's leads to its supply units' page), and out through
# the sign-out. The navigation line is in words; user
# 1 (who may change every unit) gets no logic, and the central unit's page
# only with a right on it. The first unit page's own refresh takes its place
# in the history (Back leads to the overview), and every text of every page
# reads on what lies under it (the pictures test judges the colours the
# browser computed). Every table keeps to its frame (the width it and the
# tables around it declare, 480 px or the page's widest) in a 1280-pixel
# window, and the central unit's title row is one line of 30 px. A
# screenshot of every page lands in $NRV_BOARD_OUT.
# One board per run, named by the argument: config-pages, power,
# cooling-wireless, rack (the administrator's walk on that unit set), or
# user-1 (user 1's walk on the I/O and access units); ctest runs them side by side.
set -eu
. "$(dirname "$0")/239-views-live-lib.sh"
: "${NRV_NODE_MODULES:?set NRV_NODE_MODULES to the node_modules of tests/browser}"
: "${NRV_BOARD_OUT:?set NRV_BOARD_OUT to the folder for the screenshots}"

walk() { NODE_PATH=$NRV_NODE_MODULES HOME=/tmp node "$live_root/tests/browser/navigate.js" "walk:$1:$2:$NRV_BOARD_OUT:$3"; }
line() { echo "$out" | sed -n "s/^$1 //p"; }
# laid_out WHO: every table the walk saw keeps to its frame (tests/browser/navigate.js),
# and the row of each configuration page's name fields is one line high.
laid_out() {
  local wide high
  wide=$(line table | awk '$3 > $4 + 0.5')
  [ -z "$wide" ] || fail "$1: tables wider than their frames (page, table, width, frame): $wide"
  high=$(line title-row | awk '$2 != 30')
  [ -z "$high" ] || fail "$1: title rows not 30 high (page, height): $high"
}
# reached NAME PAGE-DIGITS: the walk showed page NAME, and its query starts with the digits.
reached() {
  local query
  query=$(line page | awk -v n="$1" '$1 == n { print $2 }')
  case "$query" in "$2"*) ;; *) fail "$set: $1 not reached by clicking (query '$query')" ;; esac
}

set=${1:?which walk: config-pages, power, cooling-wireless, rack or user-1}
case $set in
  config-pages) types="1:2 2:3 3:4 4:5" ;;
  power) types="1:9 2:18 3:10 4:4" ;;
  cooling-wireless) types="1:7 2:6 3:11 4:21" ;;
  rack) types="1:15 2:2" ;;
  user-1) types= ;;
  *) fail "no walk named $set" ;;
esac
start_live
checked=0
# The parts share the folder: each keeps its own colours and screenshots.
colours=$NRV_BOARD_OUT/colours-$set
mkdir -p "$NRV_BOARD_OUT"
rm -f "$NRV_BOARD_OUT/$set"-*.jpg
: >"$colours"
if [ -n "$types" ]; then
  # shellcheck disable=SC2086
  play "$set.scn" $types
  supply_in_use
  nrvseg fixture "$live_root/tests/web/login.fixture" >/dev/null
  [ "$set" != rack ] || wait_shows 30 123 1 2 Rack-A1
  out=$(walk admin pelvo "$set") || { echo "$out"; fail "$set: the walk stopped"; }
  echo "$out" | grep -v '^colour \|^table '
  echo "$out" | grep '^colour ' >>"$colours" || true
  read -r before after back <<<"$(line history)"
  [ -n "$before" ] && [ "$before" = "$after" ] || fail "$set: the page's own refresh added a history entry: $(line history)"
  case "$back" in 10[01]*) ;; *) fail "$set: Back after the refresh led to '$back', not to the overview" ;; esac
  units=$(line page | grep -c '^unit[0-9]-[0-9]* ') || true
  [ "$units" -ge 1 ] || fail "$set: no unit page reached"
  for page in $(line page | awk '$1 ~ /^unit[0-9]-[0-9]+$/ { print $1 }'); do
    # The supply units' page (their row on the overview) has no configuration of its own.
    case "$page" in *-180) continue ;; esac
    # A rack controller is configured on its rack pages (status page 171).
    case "$page" in *-123) reached "$page-config" 171 ;; *) reached "$page-config" 47 ;; esac
    case "$page" in *-111) reached "$page-access" 48 ;; esac
    checked=$((checked + 1))
  done
  if [ "$set" = config-pages ]; then
    # Its I/O, access and climate units offer their combinations.
    combinations=$(line page | grep -c -- '-combinations 49' || true)
    [ "$combinations" -ge 3 ] || fail "combination pages reached: $combinations"
  fi
  [ "$set" != cooling-wireless ] || reached unit4-129-devices 131
  reached logic 51
  reached central 4705
  reached central-back 180
  laid_out "$set"
  [ "$(line title-row | grep -c '^central ')" = 1 ] || fail "$set: no title row of the central unit's page measured"
  expect_eq "$(line title | sed -n 's/^central-back //p')" "NRV-LX/HB2 Supply units" "$set: the central unit's way back"
  # Words only: no sign a font may lack.
  bad=$(line words | grep -v '^[^ ]* [A-Za-z ]*$' || true)
  [ -z "$bad" ] || fail "$set: the navigation line holds more than words: $bad"
  expect_eq "$(line signed-out)" "You have been signed out." "$set: sign-out by its link"
else
  # User 1 gets the entries its rights open, and no more.
  play config-pages.scn 1:2 2:3
  nrvseg fixture "$live_root/tests/web/login.fixture" >/dev/null
  out=$(walk nrv tuk "$set") || { echo "$out"; fail "user 1: the walk stopped"; }
  echo "$out" | grep -v '^colour \|^table '
  echo "$out" | grep '^colour ' >>"$colours" || true
  reached unit2-111-access 48
  laid_out "user 1"
  case "$(line nav)" in *logic*) fail "user 1 offered the logic: $(line nav)" ;; esac
  # The central unit's page only with a right on it (the low two bits of user 1's word).
  central=$(line nav | grep -c ' central ' || true)
  if [ $(( $(nrvseg get user_table+784 u32) & 3 )) -ne 0 ]; then
    [ "$central" -ge 1 ] || fail "user 1 may see the central unit but is not offered it"
    reached central 4705
  else
    expect_eq "$central" 0 "central unit offered to user 1 without the right"
  fi
fi
/usr/bin/python3 "$live_root/tests/web/pictures_test.py" /home/hb2/web/images "$live_root/data/web/nrv-lx.css" \
  "$colours" WalkedPages || fail "text that does not read on what lies under it (the colours in $colours)"
shots=$(find "$NRV_BOARD_OUT" -name "$set-*.jpg" | wc -l)
echo "unit pages walked: $checked; screenshots in $NRV_BOARD_OUT: $shots"
echo "470-browser-navigation $set: ok"
