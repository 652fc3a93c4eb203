#!/bin/bash
# ttyguard keeps the host's real mgetty on the board's modem line (/dev/ttyS1,
# played by the board simulator): its argument vector follows the mode
# signals, it initialises the modem only without "-r", SIGINT frees the line,
# a killed mgetty comes back, and SIGTERM leaves nothing behind.
set -eu
. "$(dirname "$0")/849-ttyguard-lib.sh"
boardsim() { prog boardsim "$@"; }
mglog=/var/log/mgetty/mg_ttyS1.log

# mgetty_is ARGV: waits for one mgetty with exactly ARGV other than the one
# before (pid in $m), and sets m to it.
m=
mgetty_is() {
  local old=$m
  running() { m=$(child); [ -n "$m" ] && [ "$m" != "$old" ] && [ "$(argv "$m")" = "$1" ]; }
  wait_until 20 running "$1" || fail "want '$1', have: $(children "$guard" | while read -r p _; do argv "$p"; done)"
}
# settled: the running mgetty has set up the line and waits for a caller.
# (The one before wrote its last line when it ended, before this one started.)
settled() { tail -n 1 "$mglog" 2>/dev/null | grep -q 'waiting\.\.\.$'; }

start_guard -s 38400 ttyS1
expect_eq "$(cat /var/run/ttyguard.pid; echo .)" "$guard"$'\n.' "pid file"
expect_eq "$(stat -c %a /var/run/ttyguard.pid)" 644 "pid file mode"
mgetty_is "mgetty -s 38400 ttyS1"
wait_until 20 settled || fail "mgetty did not settle: $(tail -n 5 "$mglog")"
grep -q '^AT' /board/log/modem || fail "no AT initialisation in modem mode: $(boardsim read modem)"
# A call: the modem rings, mgetty answers.
boardsim modem ring
wait_until 20 grep -qx ATA /board/log/modem || fail "RING not answered: $(tail -n 3 "$mglog")"

# Direct line: no modem, so no AT command from this mgetty.
kill -USR1 "$guard"
mgetty_is "mgetty -s 38400 -r ttyS1"
: >/board/log/modem
wait_until 20 settled || fail "mgetty -r did not settle: $(tail -n 5 "$mglog")"
! grep -q '^AT' /board/log/modem || fail "AT commands with -r: $(boardsim read modem)"

kill -USR2 "$guard"
mgetty_is "mgetty -s 38400 ttyS1"

# SIGINT frees the line; a second one keeps it free; SIGUSR2 takes it back.
kill -INT "$guard"
wait_until 20 no_child || fail "mgetty still runs after SIGINT"
kill -INT "$guard"
exec 3<>/dev/ttyS1 || fail "the free line does not open"
printf 'ATI3\r' >&3
wait_until 10 grep -qx 'ATI3' /board/log/modem || fail "the modem did not get our command"
exec 3>&-
no_child || fail "mgetty started while the line is free"
m=
kill -USR2 "$guard"
mgetty_is "mgetty -s 38400 ttyS1"

# A mgetty that dies is started again with the same arguments.
kill -KILL "$m"
mgetty_is "mgetty -s 38400 ttyS1"

last=$m
stop_guard
expect_eq "$guard_status" 0 "exit status after SIGTERM"
[ ! -e /var/run/ttyguard.pid ] || fail "pid file left after SIGTERM"
[ -z "$(state "$last")" ] || fail "mgetty $last left after SIGTERM"

# Started with -r: direct line first, SIGUSR2 leaves -r out.
m=
start_guard -r ttyS1
mgetty_is "mgetty -r ttyS1"
kill -USR2 "$guard"
mgetty_is "mgetty ttyS1"
stop_guard
expect_eq "$guard_status" 0 "exit status after SIGTERM"
echo "800-ttyguard-modes: ok"
