#!/bin/bash
# A change posted to an I/O or fan-control unit that misses its first send
# (the unit silent for 6 s) is sent again once the unit answers, until the
# unit holds it: an output switched with its mode (jobs 4 and 3), the unit's
# name, the fan control's switching threshold. A threshold the unit itself
# changed meanwhile stands, and the edit is told as given up, on the page
# and in the event log.
set -eu
. "$(dirname "$0")/469-unit-misses-send-lib.sh"

start_live
play config-pages.scn 1:2 2:3 3:4 4:5
miss_rows <<'ROWS'
1 3|p021=2&p070=0&p034=1&p033=1|unit|tx 93D0001, took ^K.{10}03.{4}01|p034=1&p033=1|-
4 1|p021=0&p024=28|unit|tx DC\+001C|p024=28|-
ROWS
miss_rows <<'ROWS'
1 1|p020=Renamed|unit|tx lA21Renamed|p020=Renamed|-
4 1|p021=0&p024=25|unit output_value 1 32|tx DC\+0020|p024=32|Unit 4 \(Fan-4\): output 1 was set to 32 at the unit; 25 sent is given up
ROWS
echo "465 unit misses a send, I/O and fan control: ok"
