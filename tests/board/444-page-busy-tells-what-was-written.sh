#!/bin/bash
# A page program stopped by strace right after one of its semaphore calls,
# while a second page program takes the lock and is stopped holding it (a
# holder that never gives it back); then the first goes on:
# - nrvget stopped after its write-back: the renamed sensor is in the
#   segment with its change mark and the session's time, and the page says
#   it was saved (the write-back and its marks are one hold of the lock);
# - nrvget stopped before its write-back: after 10 s the busy page says that
#   nothing was changed, and nothing was: no name, no mark, no session time;
# - nrvstatus's clear stopped before its write-back: the clear request went
#   out in place, and the busy page says that the page sent its request.
# - nrvlogin with the right password stopped before its try is settled:
#   the busy page says the try is not counted, and it is not: four wrong
#   tries later the address is not locked.
# A form of 1.4 MB, far more than the pages read, is answered as too long,
# not as saved, and changes nothing.
set -eu
. "$(dirname "$0")/lib.sh"

admin=4294967295
nrvseg fixture tests/web/status.fixture
stand_in_nrv_main
stored=$(nrvseg get 'unit_config[0]+5153' text21)
root=$(pwd)
trap 'cd "$root"' EXIT

# traced NAME WHEN PROGRAM QUERY [FORM]: the page program as the web server
# starts it (the form posted when given), stopped by strace right after its
# WHEN-th semaphore call. Its page goes to /tmp/NAME.page, its trace to
# /tmp/NAME.trace; NAME's strace pid is kept in pids[NAME].
declare -A pids
traced() {
  local name=$1 when=$2 program=$3 query=$4 form=${5:-}
  local method=GET
  [ -z "$form" ] || method=POST
  : >"/tmp/$name.trace"
  cd /home/hb2/web
  printf '%s' "$form" >"/tmp/$name.form"
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 REQUEST_METHOD=$method CONTENT_LENGTH=${#form} \
    HTTP_HOST=127.0.0.1 HTTP_ORIGIN=http://127.0.0.1 \
    strace -qq -o "/tmp/$name.trace" -e trace=semtimedop,semop \
    -e inject=semtimedop,semop:signal=SIGSTOP:when="$when" \
    ${NRV_EMULATOR:-} "./$program" "$query" <"/tmp/$name.form" >"/tmp/$name.page" &
  pids[$name]=$!
  cd "$root"
  stopped() { grep -q 'stopped by SIGSTOP' "/tmp/$1.trace"; }
  wait_for "$name was never stopped after semaphore call $when: $(cat "/tmp/$name.trace")" 30 stopped "$name"
}
# resume NAME: NAME goes on (the program strace runs).
resume() {
  local tracee
  tracee=$(cat "/proc/${pids[$1]}/task/${pids[$1]}/children")
  kill -CONT ${tracee% }
}
# finish NAME: waits for NAME's end; its exit status in $status.
finish() { wait "${pids[$1]}" && status=0 || status=$?; }

# around NAME WHEN PROGRAM QUERY FORM: NAME stopped after call WHEN; a status
# page takes the lock and is stopped holding it; NAME goes on and ends (its
# exit status in $status); then the holder goes on.
around() {
  traced "$@"
  # The automatic overview: it leaves the session's time alone.
  traced holder 1 nrvstatus.cgi "101010117$admin"
  grep -q ' = 0$' /tmp/holder.trace || fail "the holder did not take the lock: $(cat /tmp/holder.trace)"
  resume "$1"
  finish "$1"
  local ended=$status
  resume holder
  finish holder
  expect_eq "$status" 0 "exit status of the holder"
  status=$ended
  grep -q 'id="units"' /tmp/holder.page || fail "the holder's page: $(cat /tmp/holder.page)"
}
name() { nrvseg get 'unit_config[0]+5153' text21; }
mark() { nrvseg get 'unit_config[0]' u8; }
session_time() { nrvseg get admin_session+8 i32; }
rename_query=$(printf '%02d%02d%02d%02d%.10u' 67 1 1 17 "$admin")

# After the write-back (the snapshot's lock and unlock, the write-back's lock and unlock).
nrvseg set admin_session+8 i32 5 >/dev/null
around rename 4 nrvget.cgi "$rename_query" 'p022=Renamed&ok=OK'
page=$(cat /tmp/rename.page)
expect_eq "$status" 0 "exit status of nrvget stopped after its write-back"
case "$page" in *'Saved.'*) ;; *) fail "nrvget stopped after its write-back: not saved: $page" ;; esac
case "$page" in *'busy'*) fail "nrvget stopped after its write-back: a busy page: $page" ;; esac
expect_eq "$(name)" Renamed "sensor name after the write-back"
expect_eq "$(mark)" 1 "change mark beside the written name"
[ "$(session_time)" -gt 5 ] || fail "the session's time was not written with the name"

# Before the write-back (after the snapshot's unlock).
nrvseg set 'unit_config[0]+5153' text21 "$stored" >/dev/null
nrvseg set 'unit_config[0]' u8 0 >/dev/null
nrvseg set admin_session+8 i32 5 >/dev/null
around early 2 nrvget.cgi "$rename_query" 'p022=Renamed&ok=OK'
page=$(cat /tmp/early.page)
expect_eq "$status" 1 "exit status of nrvget that gave up"
case "$page" in *"Error 'the system is busy; nothing was changed'"*) ;; *) fail "no busy page: $page" ;; esac
expect_eq "$(grep -c '<html' <<<"$page")" 1 "documents printed"
expect_eq "$(name)" "$stored" "sensor name after a page that gave up"
expect_eq "$(mark)" 0 "change mark after a page that gave up"
expect_eq "$(session_time)" 5 "session time after a page that gave up"

# nrvstatus's clear: its request goes out in place before the write-back.
nrvseg set 'client_slots[3]' u8 0 >/dev/null
around clear 2 nrvstatus.cgi "102010117$admin" 'clear=x&end=1'
page=$(cat /tmp/clear.page)
expect_eq "$status" 1 "exit status of nrvstatus that gave up"
case "$page" in *"Error 'the system is busy; the page sent its request, nothing else was changed'"*) ;;
  *) fail "the busy page after the clear request: $page" ;; esac
expect_eq "$(nrvseg get 'client_slots[3]' u8)" 117 "clear command of the page that gave up"
expect_eq "$(session_time)" 5 "session time after the clear that gave up"
head -c 1400000 /dev/zero | tr '\0' 'x' | sed 's/^/p022=Long\&ok=OK\&p023=/' >/tmp/long.form
cd /home/hb2/web
page=$(ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 REQUEST_METHOD=POST \
  CONTENT_LENGTH=$(stat -c %s /tmp/long.form) HTTP_HOST=127.0.0.1 HTTP_ORIGIN=http://127.0.0.1 \
  ${NRV_EMULATOR:-} ./nrvget.cgi "$rename_query" </tmp/long.form)
cd "$root"
case "$page" in *'The form was too long and was not read: nothing was changed.'*) ;;
  *) fail "a form of 1.4 MB: no word that it was too long: $page" ;; esac
case "$page" in *'Saved.'*) fail "a form of 1.4 MB answered as saved" ;; esac
expect_eq "$(name)" "$stored" "sensor name after a form too long"
expect_eq "$(mark)" 0 "change mark after a form too long"
expect_eq "$(session_time)" 5 "session time after a form too long"

# nrvlogin: the right password, stopped after the unlock that put its try in
# flight (the guard's table is empty: its try takes the first entry).
nrvseg set user_table+1 text21 admin >/dev/null
nrvseg set user_table+22 text21 Wz6pLd2hBMJq6cr4urNQ >/dev/null
session() { nrvseg get admin_session+4 u32; }
opened=$(session)
around login 2 nrvlogin.cgi '' 'user=admin&pass=pelvo&end=1'
page=$(cat /tmp/login.page)
expect_eq "$status" 1 "exit status of nrvlogin that gave up"
case "$page" in
  *"Error 'the system is busy; you are not signed in, and the try does not count as a failed login'"*) ;;
  *) fail "the login's busy page: $page" ;;
esac
expect_eq "$(session)" "$opened" "administrator session after the login that gave up"
expect_eq "$(nrvseg get 'reserved+56' u8)" 0 "failures counted for the login that gave up"
expect_eq "$(nrvseg get 'reserved+57' u8)" 1 "tries in flight after the login that gave up"
# Its check never ends: aged past the longest check, as thirty seconds would.
nrvseg set 'reserved+64' u32 0 >/dev/null
login() {
  cd /home/hb2/web
  printf '%s' "$1" | ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 REQUEST_METHOD=POST \
    CONTENT_LENGTH=${#1} HTTP_HOST=127.0.0.1 HTTP_ORIGIN=http://127.0.0.1 ${NRV_EMULATOR:-} ./nrvlogin.cgi
  cd "$root"
}
locked='Too many failed logins'
for i in 1 2 3 4; do
  page=$(login "user=admin&pass=guess$i&end=1")
  case "$page" in *'Wrong user name or password'*) ;; *) fail "wrong try $i: $page" ;; esac
  case "$page" in *"$locked"*) fail "wrong try $i after the login that gave up: locked: $page" ;; esac
done
case "$(login 'user=admin&pass=guess5&end=1')" in *"$locked"*) ;; *) fail "the fifth wrong try did not lock" ;; esac
echo "444-page-busy-tells-what-was-written: ok"
