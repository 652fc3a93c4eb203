#!/bin/bash
# A change posted to a cooling, liquid-cooling or wireless unit that misses
# its first send (the unit silent for 6 s) is sent again once the unit
# answers, until the unit holds it: a cooling device's set point, the
# liquid-cooling unit's set points ("O") and flow factor ("Y"), the wireless
# base's name. A wireless cooling device's setting goes out again by the bus
# daemon itself, as its change counter stays until the unit confirms it. A
# difference the cooling unit itself changed meanwhile stands, and the edit
# is told as given up, on the page and in the event log.
set -eu
. "$(dirname "$0")/469-unit-misses-send-lib.sh"

start_live
play cooling-wireless.scn 1:7 2:6 3:11 4:21
miss_rows <<'ROWS'
2 4|p071=3&p021=0&p112=30|unit|tx DA\+001E|p112=30|-
1 2|p080=20&p081=5|unit|tx DC\+0014, tx DE\+0005|p080=20&p081=5|-
4 1|p021=0&p2302=30|unit|took ^WS00A0012C|p2302=30|-
ROWS
miss_rows <<'ROWS'
1 6|p091=120|unit|took ^Y.{8}78|p091=120|-
4 1|p020=Radio-X|unit|tx lX20Radio-X |p020=Radio-X|-
2 4|p071=3&p021=0&p114=7|unit output_value 2 9|tx DB\+0009|p114=9|Unit 2 \(Cooler-2\): output 2 was set to 9 at the unit; 7 sent is given up
ROWS
echo "466 unit misses a send, cooling and wireless: ok"
