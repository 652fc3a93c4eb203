#!/bin/bash
# nrvstatus's requests that write what nrv_main keeps or acts on (the layout
# switch of page 169, the clear buttons, the LED buttons, the rack form),
# each sent while nrv_main is killed: the page says the settings were not
# saved and nothing in the segment changes, the session's time included.
# With nrv_main started again the layout switch is taken; nrv_main killed
# while strace holds the switch's write-back for 8 s: the page says the settings may
# not have been saved.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"

query() { printf '%03d%02d%02d17%.10u' "$1" 1 1 "$live_session"; }
# status PAGE [FORM]: the page nrvstatus answers, the form posted when given.
status() {
  local url="http://127.0.0.1:8080/nrvstatus.cgi?$(query "$1")"
  if [ $# -gt 1 ]; then
    curl -sS --max-time "$(hang_limit 60)" -H 'Origin: http://127.0.0.1:8080' --data "$2" "$url"
  else
    curl -sS --max-time "$(hang_limit 60)" "$url"
  fi
}
# The pages' slot but for the pid and version each request registers.
kept() {
  nrvseg dump 'client_slots[3]' 28; nrvseg dump 'client_slots[3]+32' 128; nrvseg dump 'client_slots[3]+174' 274
  nrvseg dump user_table 1552; nrvseg dump 'vam_request[0]' 788
  nrvseg dump 'set_requests[3]' 420; nrvseg dump 'unit_config[0]' 8100; nrvseg dump admin_session 28
}
layout() { nrvseg get user_table+1168 u32; }

start_live
play config-pages.scn 1:2
nrvseg set general_settings+5 u8 1 >/dev/null
# Unit 1 saved, so that it is set up again at once after the restart.
name_saved() { [ -n "$(file_text /home/hb2/NRV.CFG 5169 21)" ]; }
wait_for "NRV.CFG lacks unit 1's sensor name" 30 name_saved

kill -KILL "$daemon_pid"
wait "$daemon_pid" 2>/dev/null || true
# page and form of each request (no form: the layout switch is a link)
requests=("169" "102 clear=1" "182 clear=1" "250 clear=1" "263 led_on=1" "263 led_off=1" "263 clear=1"
  "172 extend=1" "172 p001=x&ok=OK")
for r in "${requests[@]}"; do
  before=$(kept)
  # shellcheck disable=SC2086
  page=$(status $r)
  case "$page" in *'Settings not saved: the monitoring program is not running.'*) ;;
    *) fail "$r with nrv_main killed: no word that it was not saved: $page" ;; esac
  after=$(kept)
  [ "$after" = "$before" ] || { diff <(echo "$before") <(echo "$after") >&2; fail "segment after $r with nrv_main killed"; }
done
status 100 | grep -q 'id="units"' || fail "the overview is no longer shown with nrv_main killed"

start_nrv_main
wait_for "unit 1 not set up again: state $(nrvseg get 'unit_status[0]+12' u8)" 60 field_is 'unit_status[0]+12' u8 1
was=$(layout)
page=$(status 169)
case "$page" in *'not saved'*) fail "the layout switch was refused with nrv_main running" ;; esac
expect_eq "$(layout)" $((was ^ (1 << 16))) "layout word after the switch"

# nrvstatus's write-back of the switch held for 8 s, in which nrv_main is
# killed (each try switches the layout once more).
for try in 1 2 3 4 5; do
  held_write_back nrvstatus.cgi "$(query 169)" && break
  [ "$try" -lt 5 ] || fail "nrvstatus's read waited for the lock in each of 5 tries: $(cat /tmp/late.trace)"
done
kill -KILL "$daemon_pid"
wait "$daemon_pid" 2>/dev/null || true
daemon_pid=
wait "$tracer" 2>/dev/null || true
page_done() { grep -q '</html>' /tmp/late.page; }
wait_for "nrvstatus gave no page" 30 page_done
case "$(cat /tmp/late.page)" in *'Settings may not have been saved: the monitoring program ended during the change.'*) ;;
  *) fail "layout switch written back while nrv_main ended: no word that it may be lost: $(cat /tmp/late.page)" ;; esac
echo "442-status-post-without-daemon: ok"
