#!/bin/bash
# nrv_main stops while the flash is full and a change is owed: it names each
# unsaved record file in syslog, ends with a non-zero status and leaves an
# empty marker file; the next start tells the lost change as an event. Three
# times: a flash whose blocks are full still takes the marker beside the
# records; nrv_main killed with SIGKILL leaves the marker it wrote when the
# save failed; a flash that takes not even an empty file leaves it on the
# RAM file system.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

events=/home/nrv/download/event.log
syslog=/board/log/syslog
# nrv_main's working folder on a small file system of its own, with room for
# a few more files than it holds.
cp -a /home/hb2 /tmp/hb2-files
files=$(find /tmp/hb2-files | wc -l)
mount -t tmpfs -o size=$(($(du -sk /tmp/hb2-files | cut -f1) + 1024))k,nr_inodes=$((files + 40)) tmpfs /home/hb2
cp -a /tmp/hb2-files/. /home/hb2/
mkdir -p /tmpfs/tmp
file_text() { dd if=/home/hb2/NRV.CFG bs=1 skip=$((16 + 32400 + $1)) count="$2" 2>/dev/null | tr -d '\0'; }
number_saved() { [ "$(file_text 337 31)" = "$1" ]; }
# count TEXT FILE: lines of FILE that hold TEXT.
count() { local n; n=$(grep -cF -- "$1" "$2" 2>/dev/null) || true; echo "${n:-0}"; }
more_than() { [ "$(count "$1" "$2")" -gt "$3" ]; }
# events_told TEXT: the event log's syslog lines that hold TEXT.
events_told() { local n; n=$(grep 'NRV_Event' $syslog | grep -cF -- "$1") || true; echo "${n:-0}"; }
more_told() { [ "$(events_told "$1")" -gt "$2" ]; }
syslog_count() { grep -F -- "$1" $syslog | grep -c 'nrv_main' || true; }

# stop_with_owed_change NUMBER [SIGNAL]: a page edits the number while the
# flash is full; nrv_main is stopped (SIGTERM) or killed (SIGKILL) once it
# told the failed save.
stop_with_owed_change() {
  local told signal=${2:-TERM} want=1
  told=$(count 'NRV.CFG could not be saved' $events)
  nrvseg set general_settings+337 text31 "$1" >/dev/null
  nrvseg set general_settings u8 1 >/dev/null
  wait_for "no event of the failed save" 15 more_than 'NRV.CFG could not be saved' $events "$told"
  kill -"$signal" "$daemon_pid"
  status=0
  wait "$daemon_pid" || status=$?
  [ "$signal" = KILL ] && want=137
  expect_eq "$status" "$want" "nrv_main's status after SIG$signal with an owed save"
  expect_eq "$(file_text 337 31)" +491111 "NRV.CFG after the stop"
}

# a_lost_change_is_told MARKER: after the room came back, the next start
# tells the lost change once and removes the marker.
a_lost_change_is_told() {
  rm -f /home/hb2/filler /home/hb2/empty.*
  local before
  # The event log itself may have lost the told event again: syslog keeps all.
  before=$(events_told 'changes to NRV.CFG were lost at the last stop')
  start_nrv_main
  wait_for "the lost change not told" 15 more_told 'changes to NRV.CFG were lost at the last stop' "$before"
  [ ! -e "$1" ] || fail "$1 still there after the start"
  expect_eq "$(nrvseg get general_settings+337 text31)" +491111 "the number after the restart"
}

start_nrv_main
nrvseg set general_settings+337 text31 +491111 >/dev/null
nrvseg set general_settings u8 1 >/dev/null
wait_for "the first number was not saved" 15 number_saved +491111

# The flash's blocks are full: an empty file still fits beside the records.
dd if=/dev/zero of=/home/hb2/filler bs=4k 2>/dev/null || true
stop_with_owed_change +492222
# The syslog receiver writes its lines in its own time.
syslog_has() { [ "$(syslog_count "$1")" = "$2" ]; }
wait_for "syslog lines of the unsaved NRV.CFG: $(syslog_count 'NRV.CFG could not')" 15 \
  syslog_has 'NRV.CFG could not be saved: its changes are lost at this stop' 1
wait_for "syslog lines of the unsaved event log" 15 \
  syslog_has 'EVENT.LOGS could not be saved: its changes are lost at this stop' 1
grep -q "NRV.CFG could not be saved: its changes are lost at this stop" /board/log/nrv_main.out ||
  fail "no console line of the unsaved NRV.CFG"
[ -e /home/hb2/NRV.CFG.lost ] || fail "no marker beside the records"
expect_eq "$(stat -c %s /home/hb2/NRV.CFG.lost)" 0 "the marker's size"
a_lost_change_is_told /home/hb2/NRV.CFG.lost
grep -q 'changes to EVENT.LOGS were lost at the last stop' $events || fail "the lost event log not told"
expect_eq "$(events_told 'changes to NRV.CFG were lost at the last stop')" 1 "events of the lost change"

# Killed: nothing runs at the end, the marker of the failed save tells it.
dd if=/dev/zero of=/home/hb2/filler bs=4k 2>/dev/null || true
stop_with_owed_change +494444 KILL
[ -e /home/hb2/NRV.CFG.lost ] || fail "no marker beside the records after SIGKILL"
a_lost_change_is_told /home/hb2/NRV.CFG.lost
expect_eq "$(events_told 'changes to NRV.CFG were lost at the last stop')" 2 "events of the lost changes"

# Not even an empty file fits: the marker goes to the RAM file system.
dd if=/dev/zero of=/home/hb2/filler bs=4k 2>/dev/null || true
i=0
while touch /home/hb2/empty.$i 2>/dev/null; do i=$((i + 1)); done
stop_with_owed_change +493333
wait_for "syslog lines of the unsaved NRV.CFG after the second stop" 15 \
  syslog_has 'NRV.CFG could not be saved: its changes are lost at this stop' 2
[ ! -e /home/hb2/NRV.CFG.lost ] || fail "a marker on the full flash"
[ -e /tmpfs/tmp/NRV.CFG.lost ] || fail "no marker on the RAM file system"
a_lost_change_is_told /tmpfs/tmp/NRV.CFG.lost

# A clean stop: status 0, no marker, nothing told at the next start.
kill -TERM "$daemon_pid"
status=0
wait "$daemon_pid" || status=$?
expect_eq "$status" 0 "nrv_main's status after a clean stop"
daemon_pid=
[ -z "$(ls /home/hb2/*.lost /tmpfs/tmp/*.lost 2>/dev/null)" ] || fail "a marker after a clean stop"
echo "113-unsaved-at-stop: ok"
