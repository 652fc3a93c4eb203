# Helpers of the firmware download scenarios (sourced, not a scenario of its
# own): nrv_main, the unit simulator with download.scn and unitbus, the units
# set up; uploading a file and following its download.
. "$(dirname "$0")/349-monitor-lib.sh"

syslog=/board/log/syslog
progress() { nrvseg get "client_slots[1]+$((177 + $1 - 1))" u8; }
# A log with its dates masked.
masked() { tr -d '\r' < "$1" | sed -E 's/^[0-9.]{10} [0-9:]{8}  /DATE TIME  /'; }

start_downloads() {
  start_monitoring download.scn
  for u in 1 2 3; do
    wait_for "unit $u not seen: $(nrvseg get "unit_status[$((u - 1))]+12" u8)" 60 \
      field_is "unit_status[$((u - 1))]+12" u8 6
  done
  nrvseg set 'client_slots[3]+0' u8 1 >/dev/null
  local u=1
  for t in 15 10 11; do
    wait_for "unit $u not set up" 60 field_is "unit_config[$((u - 1))]+9" u8 $t
    u=$((u + 1))
  done
}

# upload NAME TEXT: a firmware file as an FTP user leaves it.
upload() {
  mkdir -p /home/nrv/upload /home/nrv/download
  printf '%b' "$2" > "/home/nrv/upload/$1.part"
  mv "/home/nrv/upload/$1.part" "/home/nrv/upload/$1"
}

# follow UNIT NAME: the download of unit UNIT runs (progress 1) and its file
# goes. A short file may be done between two looks at the progress byte, so
# its removal counts as a start too; the scenarios' logs then show the start.
gone() { ! test -e "/home/nrv/upload/$1"; }
running_or_gone() { [ "$(progress "$1")" = 1 ] || gone "$2"; }
follow() {
  wait_for "download on unit $1 did not start" 30 running_or_gone "$1" "$2"
  wait_for "$2 not removed" 60 gone "$2"
}

# event PATTERN: the event log (its syslog copy) gets a matching entry.
event() { wait_for "no event '$1' in: $(grep NRV_Event "$syslog" | tail -3)" 60 grep -q "NRV_Event: $1" "$syslog"; }
