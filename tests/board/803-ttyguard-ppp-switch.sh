#!/bin/bash
# nrv_main switches the real ttyguard, which runs Debian's mgetty on the
# board's modem line: with PPP off the line is freed for the serial-line
# program, PPP dial-in on brings mgetty back in modem mode (it initialises
# the modem and answers a call), and off again frees the line once more.
set -eu
. "$(dirname "$0")/849-ttyguard-lib.sh"
. "$(dirname "$0")/149-nrv-main-lib.sh"
cleanup() {
  if [ -n "$daemon_pid" ]; then kill "$daemon_pid" 2>/dev/null || true; fi
  if [ -n "$guard" ]; then kill -TERM "$guard" 2>/dev/null || true; fi
  wait 2>/dev/null || true
}
trap cleanup EXIT
mglog=/var/log/mgetty/mg_ttyS1.log
# calls N LINE: a stand-in recorded LINE exactly N times so far.
calls() { [ "$(grep -cxF -- "$2" /board/log/calls)" = "$1" ]; }
modem_getty() { m=$(child); [ -n "$m" ] && [ "$(argv "$m")" = "mgetty -s 38400 ttyS1" ]; }
settled() { tail -n 1 "$mglog" 2>/dev/null | grep -q 'waiting\.\.\.$'; }
# line_free: nothing holds the line, and the modem hears what we send.
line_free() {
  : >/board/log/modem
  exec 3<>/dev/ttyS1 || fail "the free line does not open"
  printf 'ATI3\r' >&3
  wait_until 10 grep -qx 'ATI3' /board/log/modem || fail "the modem did not get our command"
  exec 3>&-
}
ppp() {
  nrvseg set 'net_config+563' u8 "$1" >/dev/null
  nrvseg set 'client_slots[3]+155' u8 1 >/dev/null
}

start_guard -s 38400 ttyS1
m=
wait_until 20 modem_getty || fail "no mgetty at the start: $(children "$guard")"
start_daemon

# PPP off (the defaults): the line is freed, then the serial-line program starts.
wait_until 30 no_child || fail "mgetty still runs with PPP off: $(children "$guard")"
wait_for "no serial-line program: $(cat /board/log/calls)" 30 calls 1 "serline ''"
no_child || fail "mgetty came back with PPP off"
line_free

# Dial-in on: mgetty in modem mode, the modem initialised; a call is answered.
: >/board/log/modem
ppp 1
wait_until 30 modem_getty || fail "no mgetty in modem mode with PPP on: $(children "$guard")"
wait_until 30 settled || fail "mgetty did not settle: $(tail -n 5 "$mglog")"
grep -q '^AT' /board/log/modem || fail "no AT initialisation: $(cat /board/log/modem)"
boardsim() { prog boardsim "$@"; }
boardsim modem ring
wait_until 20 grep -qx ATA /board/log/modem || fail "RING not answered: $(tail -n 3 "$mglog")"

# Off again: mgetty goes, the line is free, the serial-line program starts again.
getty=$m
ppp 0
wait_until 30 no_child || fail "mgetty still runs after PPP off: $(children "$guard")"
[ -z "$(state "$getty")" ] || fail "mgetty $getty left running"
wait_for "serial-line program not started again: $(cat /board/log/calls)" 30 calls 2 "serline ''"
sleep 1
no_child || fail "mgetty came back after PPP off"
line_free

kill -TERM "$daemon_pid"
stop_daemon
expect_eq "$daemon_status" 0 "daemon exit status"
stop_guard
expect_eq "$guard_status" 0 "ttyguard exit status"
echo "803-ttyguard-ppp-switch: ok"
