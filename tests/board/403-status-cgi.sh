#!/bin/bash
# nrvstatus as the web server runs it, on a segment filled from a fixture:
# the overview's rows, the I/O page's values, the query's refusals, the
# session check and its refresh rule, a user without rights, the clear
# request and the rack LED request in place.
set -eu
. "$(dirname "$0")/lib.sh"

cgi() { (cd /home/hb2/web && ${NRV_EMULATOR:-} ./nrvstatus.cgi "$@"); }
post() { printf '%s' "$2" | REQUEST_METHOD=POST CONTENT_LENGTH=${#2} HTTP_HOST=hb2 HTTP_ORIGIN=http://hb2 cgi "$1"; }
admin=4294967295

nrvseg fixture tests/web/status.fixture
stand_in_nrv_main

page=$(cgi "100010117$admin")
case "$page" in "Content-Type: text/html"*) ;; *) fail "overview header: $page" ;; esac
for want in '>Rack Süd</a>' '>Klima</a>' '&lt;b&gt;&amp;&quot;x&#39;' 'I/O unit' 'Climate unit' \
  'background-color:#009900;' 'background-color:#ff9900;' 'url(images/b_alarm.gif)' 'name="clear"'; do
  case "$page" in *"$want"*) ;; *) fail "overview lacks $want" ;; esac
done
expect_eq "$(echo "$page" | grep -c '<tr class="unit"')" 3 "visible unit rows"
expect_eq "$(echo "$page" | grep -c '<tr class="empty"')" 1 "empty rows"

page=$(cgi "110010117$admin")
for want in '<span class="value">25</span> &deg;C' 'Zuluft &lt;vorn&gt;' '<span class="value">Alarm</span>' 'Temperature'; do
  case "$page" in *"$want"*) ;; *) fail "I/O page lacks $want" ;; esac
done

# Queries the program refuses without a word, and units it refuses with the error page.
for q in 10001011742949672950 100010117429496729 1000101a74294967295; do
  out=$(cgi "$q") && fail "query $q answered"
  expect_eq "$out" "" "output of query $q"
done
out=$(cgi) && fail "no argument answered"
case "$out" in *"Error 'Missing parameter...' [1]"*) ;; *) fail "missing argument: $out" ;; esac
for q in "100000117$admin" "100070117$admin" "110050117$admin" "124010117$admin"; do
  case "$(cgi "$q")" in *"Error 'Unknown page'"*) ;; *) fail "query $q not refused" ;; esac
done
case "$(cgi "100050117$admin")" in *'id="units"'*) ;; *) fail "supply unit on the overview refused" ;; esac

# A wrong number signs out; page 101 leaves the session's time alone, 100 renews it.
case "$(cgi 1000101010000000124)" in *"nrvlogin.cgi?0110101000000000000"*) ;; *) fail "wrong session shown" ;; esac
expect_eq "$(nrvseg get 'client_slots[3]+151' u8)" 4 "session_state after a wrong session"
nrvseg set 'sessions[0]+8' i32 5
cgi 1010101010000000123 > /dev/null
expect_eq "$(nrvseg get 'sessions[0]+8' i32)" 5 "last access after page 101"
cgi 1000101010000000123 > /dev/null
[ "$(nrvseg get 'sessions[0]+8' i32)" -gt 5 ] || fail "page 100 did not renew the session"

# User 2 may see unit 1 only.
case "$(cgi 1100201022222222222)" in *"#000000; font-size:18pt\">You have no rights for this page</h1>"*) ;;
  *) fail "unit 2 shown to user 2" ;; esac
case "$(cgi 1100101022222222222)" in *'<span class="value">25</span>'*) ;; *) fail "unit 1 hidden from user 2" ;; esac

# The administrator's clear request goes to the daemon in place; a user's LED
# request on a unit he may only view does not.
post "102010117$admin" 'clear=x&end=1' | grep -q 'id="units"' || fail "no overview after the clear"
expect_eq "$(nrvseg get 'client_slots[3]' u8)" 117 "clear command"
nrvseg set 'vam_request[0]' u32 0x80000000
post 2630101022222222222 'led_on=1&end=1' > /dev/null
expect_eq "$(nrvseg get 'vam_request[0]' u32)" 2147483648 "LED request without the operate right"
post "263010117$admin" 'led_on=1&end=1' > /dev/null
expect_eq "$(nrvseg get 'vam_request[0]' u32)" 2415919104 "LED request ORed in"
echo "status program: ok"
