#!/bin/bash
# Every range the pages of an I/O, an access, a climate and a fan-control
# unit print is the range their posts take: each field posted at both ends
# and one step past each, in Celsius and in Fahrenheit. Arguments: the parts
# to sweep (units, or a unit's pages as UNIT:FIRST-LAST; all units by default).
set -eu
. "$(dirname "$0")/429-config-ranges-lib.sh"

ranges_board config-pages.scn 1:2 2:3 3:4 4:5
sweep_ranges $sweep_units
echo "420-config-ranges-units $sweep_units: ok"
