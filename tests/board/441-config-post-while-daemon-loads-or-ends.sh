#!/bin/bash
# A sensor name posted on the unit page (page 67) is taken only once nrv_main
# has loaded the record files into the segment: its pid at the end of the
# reserved region. With that mark cleared, as from nrv_main's start until its
# load, the page says the settings were not saved and the segment stays as
# it was. A killed nrv_main leaves its mark; the next start replaces it with
# its own pid. nrv_main killed after nrvget's check and before its write-back
# (strace holds the write-back's lock call for 8 s): the page says the
# settings may not have been saved and still shows the form.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"

mark() { nrvseg get reserved+5884 u32; }
unit1() { nrvseg dump 'unit_config[0]' 8100; nrvseg dump 'set_requests[3]' 420; nrvseg dump admin_session 28; }
post() { cfg_post 67 1 1 "$admin_slot" "p022=$1&ok=OK"; }

start_live
play config-pages.scn 1:2
nrvseg set general_settings+5 u8 1 >/dev/null
stored=$(nrvseg get 'unit_config[0]+5153' text21)
[ -n "$stored" ] || fail "sensor 1 of unit 1 has no name"
stored_saved() { [ "$(file_text /home/hb2/NRV.CFG 5169 21)" = "$stored" ]; }
wait_for "NRV.CFG lacks unit 1's sensor name" 30 stored_saved
expect_eq "$(mark)" "$daemon_pid" "mark after nrv_main's start"

nrvseg set reserved+5884 u32 0 >/dev/null
before=$(unit1)
page=$(post Renamed-early)
case "$page" in *'Settings not saved: the monitoring program is not running.'*) ;;
  *) fail "post before the load: no word that it was not saved: $page" ;; esac
expect_eq "$(unit1)" "$before" "unit 1 and the session after a post before the load"
nrvseg set reserved+5884 u32 "$daemon_pid" >/dev/null

old=$daemon_pid
kill -KILL "$daemon_pid"
wait "$daemon_pid" 2>/dev/null || true
expect_eq "$(mark)" "$old" "mark a killed nrv_main left"
start_nrv_main
expect_eq "$(mark)" "$daemon_pid" "mark after the next start"
wait_for "unit 1 not set up again: state $(nrvseg get 'unit_status[0]+12' u8)" 60 field_is 'unit_status[0]+12' u8 1

# nrvget's write-back held for 8 s, in which nrv_main is killed.
for try in 1 2 3 4 5; do
  held_write_back nrvget.cgi "$(cfg_query 67 1 1 "$admin_slot")" "p022=Renamed-late$try&ok=OK" && break
  [ "$try" -lt 5 ] || fail "nrvget's read waited for the lock in each of 5 posts: $(cat /tmp/late.trace)"
done
kill -KILL "$daemon_pid"
wait "$daemon_pid" 2>/dev/null || true
daemon_pid=
wait "$tracer" 2>/dev/null || true
page_done() { grep -q '</html>' /tmp/late.page; }
wait_for "nrvget gave no page" 30 page_done
page=$(cat /tmp/late.page)
case "$page" in *'Settings may not have been saved: the monitoring program ended during the change.'*) ;;
  *) fail "post written back while nrv_main ended: no word that it may be lost: $page" ;; esac
case "$page" in *'<form'*) ;; *) fail "the page itself does not follow the notice" ;; esac
case "$page" in *'not saved: the monitoring program is not running'*) fail "the post was refused before its write-back" ;; esac
echo "441-config-post-while-daemon-loads-or-ends: ok"
