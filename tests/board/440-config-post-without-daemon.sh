#!/bin/bash
# nrv_main is killed and a sensor name is posted on the unit page (page 67):
# the page says the settings were not saved because the monitoring program is
# not running and shows the stored name, and nothing in the segment changes;
# likewise when the published pid names another program, or a program named
# nrv_main started later under the killed one's pid (which its mark still
# names). nrv_main started again keeps the stored name, and the same post is
# then taken and saved.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"

start_live
play config-pages.scn 1:2
nrvseg set general_settings+5 u8 1 >/dev/null
stored=$(nrvseg get 'unit_config[0]+5153' text21)
[ -n "$stored" ] || fail "sensor 1 of unit 1 has no name"
stored_saved() { [ "$(file_text /home/hb2/NRV.CFG 5169 21)" = "$stored" ]; }
wait_for "NRV.CFG lacks unit 1's sensor name" 30 stored_saved
unit1() { nrvseg dump 'unit_config[0]' 8100; nrvseg dump 'set_requests[3]' 420; nrvseg dump admin_session 28; }
not_taken() {
  local page
  page=$(cfg_post 67 1 1 "$admin_slot" 'p022=Renamed-down&ok=OK')
  case "$page" in *'Settings not saved: the monitoring program is not running.'*) ;;
    *) fail "$1: no word that the post was not saved: $page" ;; esac
  case "$page" in *"value=\"$stored\""*) ;; *) fail "$1: the page does not show the stored name '$stored'" ;; esac
  expect_eq "$(unit1)" "$before" "unit 1 and the session after the post ($1)"
}

killed=$daemon_pid
kill -KILL "$daemon_pid"
wait "$daemon_pid" 2>/dev/null || true
before=$(unit1)
not_taken "nrv_main killed"
nrvseg set 'client_slots[0]+28' u32 "$unitbus_pid" >/dev/null
before=$(unit1)
not_taken "the pid of unitbus in slot 0"

# A copy of sleep named nrv_main under the killed one's pid: the board's
# next pid is set just below it (another program may take it first: again).
nrvseg set 'client_slots[0]+28' u32 "$killed" >/dev/null
cp /bin/sleep /tmp/nrv_main
recycled=
for _ in $(seq 50); do
  echo $((killed - 1)) >/proc/sys/kernel/ns_last_pid
  /tmp/nrv_main infinity &
  [ $! = "$killed" ] && { recycled=$!; break; }
  kill $!
done
[ -n "$recycled" ] || fail "no program got the pid $killed again"
expect_eq "$(nrvseg get reserved+5884 u32)" "$killed" "the mark the killed nrv_main left"
before=$(unit1)
not_taken "another program named nrv_main under the killed one's pid"
kill "$recycled"
wait "$recycled" 2>/dev/null || true

start_nrv_main
expect_eq "$(nrvseg get 'unit_config[0]+5153' text21)" "$stored" "sensor name after the restart"
wait_for "unit 1 not set up again: state $(nrvseg get 'unit_status[0]+12' u8)" 60 field_is 'unit_status[0]+12' u8 1
page=$(cfg_post 67 1 1 "$admin_slot" 'p022=Renamed-up&ok=OK')
case "$page" in *'not saved'*) fail "the post was refused with nrv_main running" ;; esac
saved() { [ "$(file_text /home/hb2/NRV.CFG 5169 21)" = Renamed-up ]; }
wait_for "NRV.CFG lacks the name: $(file_text /home/hb2/NRV.CFG 5169 21)" 30 saved
echo "440-config-post-without-daemon: ok"
