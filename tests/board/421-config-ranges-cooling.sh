#!/bin/bash
# The ranges of a liquid-cooling unit's, a cooling unit's (every device)
# and the wireless bases' pages are the ranges their posts take, in Celsius
# and in Fahrenheit. A cooling page's post goes to the slot the page showed,
# also when another page has chosen another device since; a Fahrenheit lower
# bound printed below the unit's own is taken at the bound, and says so.
# (The liquid-cooling unit has its control module: the ranges among p080 to
# p091 are swept with its limits.) Arguments: the parts to sweep (units, or
# a unit's pages as UNIT:FIRST-LAST; all units by default); the cooling
# unit's own cases come with its first part.
set -eu
. "$(dirname "$0")/429-config-ranges-lib.sh"

ranges_board cooling-wireless.scn 1:7 2:6 3:11 4:21
sweep_ranges $sweep_units
if ! sweeping 2; then
  echo "421-config-ranges-cooling $sweep_units: ok"
  exit 0
fi

# The master's temperature (slot 2, page 7) is posted after another page
# chose the slave: its limits land in slot 2, the slave's slot 6 keeps its own.
expect_eq "$(nrvseg get 'unit_config[1]+12' u8)" 10 "slot 2 of the cooling unit is a temperature"
slot6() { nrvseg dump 'unit_config[1]+1356' 4; nrvseg dump 'unit_config[1]+1596' 4; nrvseg dump 'unit_config[1]+1836' 4; }
before=$(slot6)
nrvseg set 'set_requests[12]+257' u8 1 >/dev/null
page=$(cfg_post 67 2 7 "$admin_slot" 'p021=2&p023=70&p024=60&p025=5&ok=OK')
case "$page" in *'id="done">Saved.'*) ;; *) fail "the master's limits were not saved: $(grep -o 'refused-p02[345]">[^<]*' <<<"$page")" ;; esac
expect_eq "$(nrvseg get 'unit_config[1]+1340' i32) $(nrvseg get 'unit_config[1]+1820' i32) $(nrvseg get 'unit_config[1]+1580' i32)" \
  "280 240 20" "the master's slot 2 limits 1, 3, 2 in quarter degrees"
expect_eq "$(slot6)" "$before" "slot 6 after the post of the master's page"
# A page whose item no longer stands there: nothing of it is written. The
# answer shows the device chosen now.
nrvseg set 'set_requests[12]+257' u8 1 >/dev/null
page=$(cfg_post 67 2 7 "$admin_slot" 'p021=58&p023=71&ok=OK')
# The note stands beside the field where the page shown now has one, else
# in the list under it with what was typed.
grep -qE 'id="refused-p023">(Not taken: &quot;71&quot; )?Not taken: the page showed an item that no longer stands here\.' <<<"$page" ||
  fail "a post naming no item of the unit has no note: $(grep -o 'refused-p023">[^<]*' <<<"$page")"
expect_eq "$(nrvseg get 'unit_config[1]+1340' i32)" 280 "slot 2 limit 1 after the stale post"

# A Fahrenheit lower bound printed below the unit's own: the cooling set
# point's difference "5...27" (3 C is 5.4 F) takes 5 as 3 C, shown as 6.
nrvseg set general_settings+1 u8 1 >/dev/null
stored_as 2 4 'p021=0&p114=5' 114 6
nrvseg set general_settings+1 u8 0 >/dev/null
echo "421-config-ranges-cooling $sweep_units: ok"
