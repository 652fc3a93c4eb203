#!/bin/bash
# Spoilt answers, one at a time, and what the poll engine asks next: STX
# inside a frame restarts it; a frame of wrong length is asked for again; an
# over-long frame is cut and fails its checksum; an unknown letter sends the
# line back to identification; another master's frame on the line makes it a
# module bus, so the module poll runs before identification; lower-case hex
# digits do not stop the line.
set -eu
. "$(dirname "$0")/249-unitbus-lib.sh"

start_units four-standard.scn
start_unitbus
fetch 1
idle 1

fault_fetch() {  # fault_fetch SETTING REQUESTS
  units 1 $1 1
  mark_log
  fetch 1
  idle 1
  expect_eq "$(requests_since 1 | tr '\n' ' ')" "$2 " "requests with $1"
  expect_eq "$(bus 1 84 i32)" 22 "value 0 after $1"
}

fault_fetch stx_inside "V56 P50"
fault_fetch bad_length "V56 V56 P50"
fault_fetch overlong "V56 V56 P50"
fault_fetch unknown_letter "V56 L4C V56 P50"
fault_fetch foreign "V56 I0148 L4C V56 P50"
# Lower-case digits under a checksum of digits only pass the checksum; the
# digits themselves read as 255 (0xFF), so only the next answer is right again.
units 1 lower_hex 1
fetch 1
idle 1
fetch 1
idle 1
expect_eq "$(bus 1 84 i32)" 22 "value 0 after a lower-case answer"
echo "205-unitbus-frame-faults: ok"
