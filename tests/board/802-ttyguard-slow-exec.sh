#!/bin/bash
# ttyguard on a board so loaded that starting a program takes long: strace
# holds every exec of its children for 1.5 s. A stand-in mgetty that ends at
# once is still restarted on the doubling delay: its life counts from the
# exec, not from the fork. Judged by the supervisor's log: each life begins
# no sooner than the delay and the 1.5 s hold after the last end, and the
# delay follows the life it measured (a life past 1 s on a loaded machine
# rightly sets it to 0).
set -eu
. "$(dirname "$0")/849-ttyguard-lib.sh"

starts=/tmp/mgetty.starts
# Records its start and ends; it runs no program of its own, so only the
# supervisor's exec of it is held.
cat >/tmp/mgetty <<'STUB'
#!/bin/bash
echo "$EPOCHREALTIME $$" >>/tmp/mgetty.starts
STUB
chmod 755 /tmp/mgetty

count() { [ -e "$starts" ] && wc -l <"$starts" || echo 0; }
has_starts() { [ "$(count)" -ge "$1" ]; }

rm -f /var/run/ttyguard.pid
# The sanitizer build's leak check cannot run under a tracer and would end the
# program with status 1.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -qq -o /dev/null -e trace=execve -e inject=execve:delay_enter=1500000 \
  ${NRV_EMULATOR:-} "$NRV_BIN/ttyguard" -s 38400 ttyS1 &
tracer=$!
wait_until 20 [ -s /var/run/ttyguard.pid ] || fail "no pid file"
guard=$(cat /var/run/ttyguard.pid)

# Three starts and the two ends between them.
wait_until 60 has_starts 3 || fail "only $(count) starts"
wait_until 20 logged 2 ' ended at ' || fail "no ends logged: $(guard_lines)"
faults=$(restart_faults 1500)
[ -z "$faults" ] || fail "restarts: $faults"$'\n'"$(guard_lines)"
faults=$(stub_faults "$starts" 1.5)
[ -z "$faults" ] || fail "starts too early: $faults"$'\n'"$(cat $starts)"$'\n'"$(guard_lines)"

kill -TERM "$guard"
status=0
wait "$tracer" || status=$?
guard=
expect_eq "$status" 0 "exit status"
[ ! -e /var/run/ttyguard.pid ] || fail "pid file left after SIGTERM"
echo "802-ttyguard-slow-exec: ok"
