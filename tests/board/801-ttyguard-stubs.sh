#!/bin/bash
# ttyguard with stand-ins for mgetty that the board finds at /tmp/mgetty: one
# that ends at once or cannot run is restarted on a doubling delay, one that
# ignores SIGTERM is killed, and a storm of mode signals settles on the last.
set -eu
. "$(dirname "$0")/849-ttyguard-lib.sh"

starts=/tmp/mgetty.starts
# Each start leaves "TIME PID ARG..." in $starts; /tmp/mgetty.mode picks how
# it behaves: "exit" ends at once, "deaf" ignores SIGTERM, else it waits.
cat >/tmp/mgetty <<'STUB'
#!/bin/bash
echo "$EPOCHREALTIME $$ $*" >>/tmp/mgetty.starts
case "$(cat /tmp/mgetty.mode 2>/dev/null)" in
  exit) exit 0 ;;
  deaf) trap '' TERM ;;
esac
exec sleep 100000
STUB
chmod 755 /tmp/mgetty

count() { [ -e "$starts" ] && wc -l <"$starts" || echo 0; }
has_starts() { [ "$(count)" -ge "$1" ]; }
# at N / args N: time and arguments of start N.
at() { sed -n "$1p" "$starts" | cut -d' ' -f1; }
args() { sed -n "$1p" "$starts" | cut -d' ' -f3-; }
# at_least A B: B - A >= the seconds in $3.
at_least() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { exit !(b - a >= d) }'; }
# cpu_ticks: user and system clock ticks the supervisor used so far.
cpu_ticks() { local l; l=$(cat "/proc/$guard/stat"); l=${l##*) }; set -- $l; echo $((${12} + ${13})); }

# No line to serve: refused before anything is started.
status=0
prog ttyguard 2>/tmp/refused || status=$?
expect_eq "$status" 2 "exit status without arguments"
grep -q usage /tmp/refused || fail "no message without arguments"
[ ! -e /var/run/ttyguard.pid ] && [ ! -e "$starts" ] || fail "ttyguard without arguments went on"

# Ends at once: started again after 1, 2 and 4 s; a mode signal cuts the 8 s short.
echo exit >/tmp/mgetty.mode
start_guard -s 38400 ttyS1
wait_until 30 has_starts 4 || fail "only $(count) starts"
expect_eq "$(count)" 4 "starts so far"
at_least "$(at 1)" "$(at 2)" 0.95 || fail "second start too early: $(cat $starts)"
at_least "$(at 2)" "$(at 3)" 1.95 || fail "third start too early: $(cat $starts)"
at_least "$(at 3)" "$(at 4)" 3.95 || fail "fourth start too early: $(cat $starts)"
# Inside the 8 s wait: two seconds of it cost next to nothing (a program's
# start and forks vary with the build, so only the wait is counted).
before=$(cpu_ticks)
sleep 2
used=$(($(cpu_ticks) - before))
[ "$used" -lt 5 ] || fail "ttyguard used $used ticks in 2 s of waiting"
sent=$EPOCHREALTIME
kill -USR1 "$guard"
direct() { grep -q -- ' -r ttyS1$' "$starts"; }
wait_until 7 direct || fail "no start on the direct line after the mode signal: $(cat $starts)"
# The wait guards against a hang only (it scales with the machine); the start's
# own time tells whether the signal cut the 8 s delay short. A machine too busy
# to send the signal well inside the delay cannot show that.
if at_least "$(at 4)" "$sent" 6; then
  echo "the signal went 6 s or more after the fourth start: the cut of the delay is not judged"
else
  at_least "$(at 4)" "$(at 5)" 7.9 && fail "the mode signal did not cut the 8 s delay short: $(cat $starts)"
  expect_eq "$(args 5)" "-s 38400 -r ttyS1" "arguments after SIGUSR1"
fi
stop_guard
expect_eq "$guard_status" 0 "exit status"

# Cannot run at all: the forks follow the same schedule, seen in the pid numbers.
chmod 644 /tmp/mgetty
start_guard -s 38400 ttyS1
first=$(bash -c 'echo $$')
before=$(cpu_ticks)
sleep 3.5
last=$(bash -c 'echo $$')
[ $((last - first)) -lt 20 ] || fail "$((last - first)) processes in 3.5 s: the restart is not throttled"
used=$(($(cpu_ticks) - before))
[ "$used" -lt 20 ] || fail "ttyguard used $used ticks in 3.5 s"
stop_guard
chmod 755 /tmp/mgetty

# Ignores SIGTERM: killed after the 5 s wait, then the new mode's mgetty starts.
echo deaf >/tmp/mgetty.mode
rm -f "$starts"
start_guard -s 38400 ttyS1
wait_until 10 has_starts 1 || fail "no start"
deaf=$(cut -d' ' -f2 "$starts")
kill -USR1 "$guard"
signalled=$EPOCHREALTIME
wait_until 20 has_starts 2 || fail "no start after the deaf mgetty"
at_least "$signalled" "$(at 2)" 4.9 || fail "the deaf mgetty was not given its 5 s"
expect_eq "$(args 2)" "-s 38400 -r ttyS1" "arguments after SIGUSR1"
[ -z "$(state "$deaf")" ] || fail "the deaf mgetty $deaf still runs"
stop_guard
expect_eq "$guard_status" 0 "exit status with a deaf mgetty"

# A storm of mode signals ending with SIGUSR2: one mgetty in modem mode.
rm -f /tmp/mgetty.mode "$starts"
start_guard -s 38400 ttyS1
wait_until 10 has_starts 1 || fail "no start"
signals=(USR1 USR2 INT)
for i in $(seq 999); do kill -s "${signals[RANDOM % 3]}" "$guard"; done
kill -s USR2 "$guard"
# Settled: one mgetty, started in modem mode, and still the same a second later.
modem_mode() {
  local c
  c=$(child)
  [ -n "$c" ] && [ "$(grep "^[^ ]* $c " "$starts" | cut -d' ' -f3-)" = "-s 38400 ttyS1" ]
}
wait_until 30 modem_mode || fail "no single mgetty in modem mode after the storm: $(children "$guard")"
c=$(child)
sleep 1
expect_eq "$(child)" "$c" "the mgetty after the storm"
! children "$guard" | grep -q ' Z$' || fail "zombies after the storm"
stop_guard
expect_eq "$guard_status" 0 "exit status after the storm"
echo "801-ttyguard-stubs: ok"
