#!/bin/bash
# The ranges of a power-module unit's, a power strip's, a power main unit's
# and a climate unit's pages are the ranges their posts take, in Celsius and
# in Fahrenheit; a value off a unit's step is stored at the step and the
# page says so beside "Saved.". Arguments: the parts to sweep (units, or a
# unit's pages as UNIT:FIRST-LAST; all units by default); a unit's own cases
# come with its first part.
set -eu
. "$(dirname "$0")/429-config-ranges-lib.sh"

ranges_board power.scn 1:9 2:18 3:10 4:4
sweep_ranges $sweep_units

# The strip's phase current (page 9) takes whole amperes from 10 A up and
# half ones below; the power main unit's voltage limits take half volts
# (its lower limit posted too: a sampled sweep leaves it anywhere).
if sweeping 2; then
  stored_as 2 9 'p021=0&p164=12.3&p165=7.3&p166=0.3' 164 12
  stored_as 2 9 'p021=0&p164=12&p165=7.3&p166=0.3' 165 7.5
fi
if sweeping 3; then stored_as 3 1 'p160=230.3&p161=100' 160 230.5; fi
echo "422-config-ranges-power $sweep_units: ok"
