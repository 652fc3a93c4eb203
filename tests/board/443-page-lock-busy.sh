#!/bin/bash
# A page program that holds the lock (strace holds its first unlock call for
# 20 s), started at nice 5 as by a web server started so: it runs 10 nice
# steps lower, below the daemons however the server was started. A second
# page waits for the lock 10 s, then answers that the system is busy and
# nothing was changed, and ends with status 1. Once the holder goes on,
# pages are served again.
set -eu
. "$(dirname "$0")/lib.sh"

cgi() { (cd /home/hb2/web && ${NRV_EMULATOR:-} ./nrvstatus.cgi "$@"); }
admin=4294967295

nrvseg fixture tests/web/status.fixture
stand_in_nrv_main
nrvseg set 'client_slots[3]+28' u32 0 >/dev/null

trace=/tmp/holder.trace
: >"$trace"
root=$(pwd)
cd /home/hb2/web
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 REQUEST_METHOD=GET \
  nice -n 5 strace -qq -o "$trace" -e trace=semtimedop,semop -e inject=semtimedop,semop:delay_enter=20000000:when=2 \
  ${NRV_EMULATOR:-} ./nrvstatus.cgi "100010117$admin" >/tmp/holder.page </dev/null &
tracer=$!
cd "$root"
# (nrvseg waits for the lock too: the holder is found without it.)
holds() { [ "$(grep -c 'sem' "$trace")" -ge 2 ]; }
wait_for "the first page never took the lock: $(cat "$trace")" 30 holds
holder=$(cat "/proc/$tracer/task/$tracer/children")
holder=${holder%% *}
nice_of() { awk '{ sub(/.*\) /, ""); print $17 }' "/proc/$1/stat"; }
server=$(($(nice_of $$) + 5))
[ "$server" -le 19 ] || server=19
below=$((server + 10))
[ "$below" -le 19 ] || below=19
expect_eq "$(nice_of "$holder")" "$below" "nice of the page program under a server at nice $server"

page=$(cgi "100010117$admin") && status=0 || status=$?
case "$page" in *"Error 'the system is busy; nothing was changed'"*) ;; *) fail "no busy page: $page" ;; esac
expect_eq "$status" 1 "exit status of the page that gave up"
expect_eq "$(grep -c '<html' <<<"$page")" 1 "documents printed"

wait "$tracer" || true
grep -q 'id="units"' /tmp/holder.page || fail "the holder's page: $(cat /tmp/holder.page)"
cgi "100010117$admin" | grep -q 'id="units"' || fail "no overview after the holder went on"
echo "443-page-lock-busy: ok"
