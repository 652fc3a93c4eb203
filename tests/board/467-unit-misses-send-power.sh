#!/bin/bash
# A change posted to a power unit that one silent module (or the whole unit,
# silent for 6 s) keeps from its first send is sent again once the unit
# answers, until the unit holds it: an outlet of a strip's and of a power
# module unit's second module, and the names, which module 1 carries. A
# power main unit's current limit posted while the unit is silent waits for
# the unit (a lost main unit is sent nothing) and then holds as well.
set -eu
. "$(dirname "$0")/469-unit-misses-send-lib.sh"

start_live
play power.scn 1:9 2:18 3:10 4:4
miss_rows <<'ROWS'
2 11|p019=10&p150=1|module 2|tx i02K13.{18}.[13579BDF]|p150=1|-
1 4|p021=10&p150=1|module 2|tx i02Q21.{24}.[13579BDF]|p150=1|-
3 5|p162=19|unit|tx i02R31.{48}00BE|p162=19.0|-
ROWS
miss_rows <<'ROWS'
2 1|p020=Renamed|module 1|tx i01K13Renamed |p020=Renamed|-
1 1|p020=PDU-X|module 1|tx i01Q21PDU-X |p020=PDU-X|-
3 1|p020=Main-X|unit|tx i01R31Main-X |p020=Main-X|-
ROWS
echo "467 unit misses a send, power units: ok"
