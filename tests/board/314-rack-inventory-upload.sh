#!/bin/bash
# A rack RFID controller under nrv_main and unitbus: its tags become sensor
# states and slot names, its inventory is exported; an edited export put into
# the upload folder renames a tag and replaces its inventory text. The change
# reaches the controller (written, and read back from its tag memory by a
# restarted unitbus), the bus image, the next export, the update log and the
# event log.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

export_file=/home/nrv/download/vam1.xml
upload=/home/nrv/upload/vam1.xml
update_log=/home/nrv/download/VAM_XML_UPD_1.log
events=/home/nrv/download/event.log
trimmed() { nrvseg get "$1" "$2" 2>/dev/null | sed 's/ *$//'; }
trimmed_is() { [ "$(trimmed "$1" "$2")" = "$3" ]; }
has() { [ -f "$1" ] && grep -qF -- "$2" "$1"; }
# The board's language may be either: the import's texts in both.
complete='(Import of vam1\.xml complete: 1 tags changed|Import von vam1\.xml fertig: 1 Tags geändert)'
changed='(HU 1: tag changed, request sent|HE 1: Tag geändert, Auftrag gesendet)'
has_re() { [ -f "$1" ] && grep -qE -- "$2" "$1"; }

start_monitoring rack.scn
set_up_unit1

# Height units 1 and 9 (holes 3 and 27) hold tags: present, named after them.
wait_for "tags not present: $(nrvseg get 'unit_status[0]+15' u8) $(nrvseg get 'unit_status[0]+23' u8)" 60 \
  eval 'field_is "unit_status[0]+15" u8 4 && field_is "unit_status[0]+23" u8 4'
wait_for "slot 1 not named after its tag: '$(trimmed 'unit_config[0]+5153' text21)'" 60 \
  trimmed_is 'unit_config[0]+5153' text21 "Core switch"
wait_for "no export with the tags" 60 has "$export_file" 'uid="E004015000000002"'
has "$export_file" 'vamSerial="03001"' || fail "export: $(head -c 600 "$export_file")"

# The export edited: the first tag renamed, its inventory text replaced.
mark_log
"$(dirname "$0")/../../sim/vam-upload" 1 "Core switch" "Edge switch" "Spare PSU in slot 2" || fail "edit did not take"

# Taken step by step after the 6 s settle, then removed.
wait_for "upload not taken: $(cat "$update_log" 2>/dev/null)" 120 eval "[ ! -e $upload ]"
has_re "$update_log" "$changed" || fail "update log: $(cat "$update_log")"
has_re "$update_log" "$complete" || fail "update log: $(cat "$update_log")"
wait_for "no event 2812: $(tail -5 "$events" 2>/dev/null)" 60 has_re "$events" "$complete"

# The controller got the write and answers its reads with the new texts.
written() { requests_since 1 | grep -q '^W.*Edge'; }
wait_for "no tag write with the new name: $(requests_since 1 | grep '^W' | head -3)" 60 written
wait_for "bus image keeps the old name: '$(trimmed 'vam_unit_data[0]+1576' text21)'" 60 \
  trimmed_is 'vam_unit_data[0]+1576' text21 "Edge switch"
wait_for "bus image inventory: '$(trimmed 'vam_unit_data[0]+15316' text201)'" 60 \
  trimmed_is 'vam_unit_data[0]+15316' text201 "Spare PSU in slot 2"

# The slot name and the next export follow.
wait_for "slot name: '$(trimmed 'unit_config[0]+5153' text21)'" 60 trimmed_is 'unit_config[0]+5153' text21 "Edge switch"
wait_for "export without the new name" 60 has "$export_file" 'name="Edge switch'
wait_for "export without the new inventory" 60 has "$export_file" "Spare PSU in slot 2"

# The controller's tag memory holds the new texts: a restarted unitbus reads
# every tag again, and the controller answers with them.
mark_log
kill "$unitbus_pid"
wait "$unitbus_pid" 2>/dev/null || true
start_unitbus
read_back() {
  tail -n +"$((log_mark + 1))" /board/log/unitsim | awk '$2 == 1 && $3 == "tx"' | grep -q "$1"
}
wait_for "the controller's answers never held the new name" 60 read_back 'Edge switch'
wait_for "the controller's answers never held the new inventory" 60 read_back 'Spare PSU in slot 2'
echo "314-rack-inventory-upload: ok"
