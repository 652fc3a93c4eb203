#!/bin/bash
# The flash fills up under a page's edit: NRV.CFG stays whole with the old
# settings, the event log and syslog say once that it could not be saved,
# the save is tried again every 10 s (not on every pass), and once there is
# room it is saved, told as an event, and survives a clean restart. While it
# is owed its marker NRV.CFG.lost stands beside it, and the central unit's
# page says of a post that it was taken but not saved yet; once saved the
# marker is gone and a post is "Saved." again.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

events=/home/nrv/download/event.log
syslog=/board/log/syslog
out=/board/log/nrv_main.out
# nrv_main's working folder on a small file system of its own.
cp -a /home/hb2 /tmp/hb2-files
mount -t tmpfs -o size=$(($(du -sk /tmp/hb2-files | cut -f1) + 1024))k tmpfs /home/hb2
cp -a /tmp/hb2-files/. /home/hb2/
start_nrv_main
# post FORM: the central unit's page (67, unit field 05) as the administrator posts it.
nrvseg set admin_session+4 u32 4294967295 >/dev/null
nrvseg set admin_session u8 1 >/dev/null
nrvseg set general_settings+5 u8 1 >/dev/null
post() {
  (cd /home/hb2/web && printf '%s' "$1" | REQUEST_METHOD=POST CONTENT_LENGTH=${#1} HTTP_HOST=127.0.0.1 \
    HTTP_ORIGIN=http://127.0.0.1 ${NRV_EMULATOR:-} ./nrvget.cgi 670501174294967295)
}
owed_word='Taken, but not saved yet: the settings file could not be written. Saving is retried every 10 seconds.'
nrvseg set general_settings+337 text31 +491111 >/dev/null
nrvseg set general_settings u8 1 >/dev/null
# file_text OFFSET LENGTH: a text of NRV.CFG (its settings follow the header and the units).
file_text() { dd if=/home/hb2/NRV.CFG bs=1 skip=$((16 + 32400 + $1)) count="$2" 2>/dev/null | tr -d '\0'; }
number_saved() { [ "$(file_text 337 31)" = "$1" ]; }
wait_for "the first number was not saved" 15 number_saved +491111

# The flash is full; a page edits the number.
dd if=/dev/zero of=/home/hb2/filler bs=4k 2>/dev/null || true
nrvseg set general_settings+337 text31 +492222 >/dev/null
nrvseg set general_settings u8 1 >/dev/null
told() { grep -c -- "$1" "$2" 2>/dev/null || true; }
wait_for "no event of the failed save" 15 grep -q 'NRV.CFG could not be saved' $events
expect_eq "$(file_text 337 31)" +491111 "NRV.CFG after the failed save"
expect_eq "$(stat -c %s /home/hb2/NRV.CFG)" 33012 "NRV.CFG's size"
tries() { told "'NRV.CFG' write failed" $out; }
# Every 10 s, not on every pass: the tries in a window of some 12 s, as many
# as its length allows (a busy host stretches the window, or holds nrv_main).
first=$(tries) start=$SECONDS
sleep 12
tried_again() { [ "$(tries)" -gt "$first" ]; }
wait_for "the save was not tried again" 30 tried_again
again=$(( $(tries) - first )) took=$((SECONDS - start))
[ "$again" -le $((took / 10 + 1)) ] || fail "$again saves tried again in $took s"
expect_eq "$(told 'NRV.CFG could not be saved' $events)" 1 "events of the failed save"
expect_eq "$(grep 'NRV_Event' $syslog | grep -c 'NRV.CFG could not be saved')" 1 "syslog lines of the failed save"
[ -e /home/hb2/NRV.CFG.lost ] || fail "no marker while NRV.CFG is owed"
page=$(post 'p040=Owed&ok=OK')
case "$page" in *"$owed_word"*) ;; *) fail "a post while NRV.CFG is owed: no word that it is not saved yet: $page" ;; esac
case "$page" in *'id="done">Saved.'*) fail "a post while NRV.CFG is owed says Saved." ;; esac

# Room again: the next try saves it and says so.
rm /home/hb2/filler
wait_for "NRV.CFG not saved once there was room" 15 grep -q 'NRV.CFG saved' $events
expect_eq "$(file_text 337 31)" +492222 "NRV.CFG after the room came back"
expect_eq "$(file_text 538 8)" Owed "the post taken while NRV.CFG was owed, after the room came back"
expect_eq "$(grep 'NRV_Event' $syslog | grep -c 'NRV.CFG saved')" 1 "syslog lines of the late save"
[ ! -e /home/hb2/NRV.CFG.lost ] || fail "the marker stays after NRV.CFG was saved"
page=$(post 'p040=Paid&ok=OK')
case "$page" in *'id="done">Saved.'*) ;; *) fail "a post once NRV.CFG is saved: not Saved.: $page" ;; esac

# A clean restart keeps it.
kill -TERM "$daemon_pid"
wait "$daemon_pid" || true
start_nrv_main
expect_eq "$(nrvseg get general_settings+337 text31)" +492222 "the number after a restart"
echo "111-save-on-full-flash: ok"
