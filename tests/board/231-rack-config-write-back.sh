#!/bin/bash
# A rack RFID controller (rack.scn) with unitbus and nrv_main: answer a marks
# every vacant height unit as sensor type 1 in the daemon's configuration in
# place, without the lock. A configuration edit that nrv_main saves and
# publishes in the meantime keeps that byte, in the segment and in the file.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

he=20                                   # height unit 21: no tag there
type_at="unit_config[0]+$((10 + he))"
name_at="unit_config[0]+$((70 + 21 * he))"
cfg() { nrvseg get "$@"; }

start_monitoring rack.scn
# nrv_main's handshakes drive the controller: both tags of the scenario read.
wait_for "tags not read: $(bus 1 22 u8) $(bus 1 30 u8)" 60 \
  eval '[ "$(bus 1 22 u8) $(bus 1 30 u8)" = "38 38" ]'

edit_and_save() {
  local name=$1
  rm -f /home/hb2/NRV.CFG
  # A page names a device at the vacant height unit and marks the record edited.
  nrvseg set "$type_at" u8 38 >/dev/null
  nrvseg set "$name_at" text21 "$name" >/dev/null
  nrvseg set 'unit_config[0]+0' u8 1 >/dev/null
  # unitbus's next answer a sets the byte back, in place.
  wait_for "type of height unit 21 not set vacant" 10 field_is "$type_at" u8 1
  # nrv_main saves the edit 2 s after it and publishes the record.
  wait_for "edit not saved" 20 test -s /home/hb2/NRV.CFG
  wait_for "edit mark not settled" 10 field_is 'unit_config[0]+0' u8 0
  sleep 0.5  # a few more passes of nrv_main
  expect_eq "$(cfg "$name_at" text21)" "$name" "edited name published"
  expect_eq "$(cfg "$type_at" u8)" 1 "unitbus's byte after nrv_main's publication"
}
for round in 1 2 3; do edit_and_save "Patch panel $round"; done

# The file saved after unitbus's write holds its byte (NRV.CFG: a 16-byte
# header, then unit_config[0]).
nrvseg set "$type_at" u8 38 >/dev/null
wait_for "type of height unit 21 not set vacant" 10 field_is "$type_at" u8 1
rm -f /home/hb2/NRV.CFG
nrvseg set "$name_at" text21 "Patch panel 4" >/dev/null
nrvseg set 'unit_config[0]+0' u8 1 >/dev/null
wait_for "edit not saved" 20 test -s /home/hb2/NRV.CFG
expect_eq "$(od -An -tu1 -j $((16 + 10 + he)) -N1 /home/hb2/NRV.CFG | tr -d ' ')" 1 "type of height unit 21 in NRV.CFG"
expect_eq "$(dd if=/home/hb2/NRV.CFG bs=1 skip=$((16 + 70 + 21 * he)) count=13 2>/dev/null)" "Patch panel 4" "name in NRV.CFG"
echo "231-rack-config-write-back: ok"
