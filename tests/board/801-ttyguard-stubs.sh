#!/bin/bash
# ttyguard with stand-ins for mgetty that the board finds at /tmp/mgetty: one
# that ends at once or cannot run is restarted on a doubling delay, one that
# lived past a second at once, one that ignores SIGTERM is killed, and a
# storm of mode signals settles on the last. The delays and waits are judged
# by the supervisor's own log (syslog).
set -eu
. "$(dirname "$0")/849-ttyguard-lib.sh"

starts=/tmp/mgetty.starts
# Each start leaves "TIME PID ARG..." in $starts; /tmp/mgetty.mode picks how
# it behaves: "exit" ends at once, "linger" ends after 1.2 s, "deaf" ignores
# SIGTERM, else it waits.
cat >/tmp/mgetty <<'STUB'
#!/bin/bash
echo "$EPOCHREALTIME $$ $*" >>/tmp/mgetty.starts
read -r mode 2>/dev/null </tmp/mgetty.mode || mode=
case "$mode" in
  exit) exit 0 ;;
  linger) sleep 1.2; exit 0 ;;
  deaf) trap '' TERM ;;
esac
exec sleep 100000
STUB
chmod 755 /tmp/mgetty

count() { [ -e "$starts" ] && wc -l <"$starts" || echo 0; }
has_starts() { [ "$(count)" -ge "$1" ]; }
# args N: the arguments of start N.
args() { sed -n "$1p" "$starts" | cut -d' ' -f3-; }
# cpu_ticks: user and system clock ticks the supervisor used so far.
cpu_ticks() { local l; l=$(cat "/proc/$guard/stat"); l=${l##*) }; set -- $l; echo $((${12} + ${13})); }

# No line to serve: refused before anything is started.
status=0
prog ttyguard 2>/tmp/refused || status=$?
expect_eq "$status" 2 "exit status without arguments"
grep -q usage /tmp/refused || fail "no message without arguments"
[ ! -e /var/run/ttyguard.pid ] && [ ! -e "$starts" ] || fail "ttyguard without arguments went on"

# Ends at once: started again after 1, 2 and 4 s, then an 8 s delay that a
# mode signal cuts short. The delays are judged by the supervisor's log: a
# stand-in that lived past 1 s on a loaded machine rightly starts the doubling
# again, so the wait goes on until the supervisor chose 8 s.
echo exit >/tmp/mgetty.mode
start_guard -s 38400 ttyS1
eight_or_fault() { logged 1 'restart in 8000 ms$' || [ -n "$(restart_faults)" ]; }
wait_until 60 eight_or_fault || fail "no 8 s delay: $(guard_lines)"
faults=$(restart_faults)
[ -z "$faults" ] || fail "restart delays: $faults"$'\n'"$(guard_lines)"
faults=$(stub_faults "$starts")
[ -z "$faults" ] || fail "starts too early: $faults"$'\n'"$(cat $starts)"$'\n'"$(guard_lines)"
# Inside the 8 s wait: two seconds of it cost next to nothing (a program's
# start and forks vary with the build, so only the wait is counted, and not
# when a start came before those two seconds ended).
n=$(count)
before=$(cpu_ticks)
sleep 2
used=$(($(cpu_ticks) - before))
if [ "$(count)" = "$n" ] && no_child; then
  [ "$used" -lt 5 ] || fail "ttyguard used $used ticks in 2 s of waiting"
else
  echo "the 8 s wait ended within the 2 s: its cost is not judged"
fi
kill -USR1 "$guard"
direct() { grep -q -- ' -r ttyS1$' "$starts"; }
wait_until 7 direct || fail "no start on the direct line after the mode signal: $(cat $starts)"
# By the supervisor's clock: the end that chose 8 s, the mode signal taken and
# the start after that end. A signal taken within the last second of the delay
# cannot show the cut (the start itself takes a moment).
cut_times() {
  guard_lines | awk '
    function ms(t) { return int(t * 1000 + 0.5) }
    / restart in 8000 ms$/ && !e { e = ms($5) }
    $1 == "mode" && !m { m = ms($4) }
    e && $3 == "started" && !s { s = ms($5); pid = $2 }
    END { if (m && s) print e, m, s, pid }'
}
cut_logged() { [ -n "$(cut_times)" ]; }
wait_until 10 cut_logged || fail "no mode and start logged after the 8 s delay: $(guard_lines)"
read -r ended mode_at began pid < <(cut_times)
if [ "$mode_at" -gt $((ended + 7000)) ]; then
  echo "the signal was taken $((mode_at - ended)) ms into the 8 s delay: the cut is not judged"
else
  [ "$began" -lt $((ended + 8000)) ] ||
    fail "the mode signal did not cut the 8 s delay short: $(guard_lines)"
  expect_eq "$(grep "^[^ ]* $pid " "$starts" | cut -d' ' -f3-)" "-s 38400 -r ttyS1" "arguments after SIGUSR1"
fi
stop_guard
expect_eq "$guard_status" 0 "exit status"

# Ends after more than a second: started again at once every time.
echo linger >/tmp/mgetty.mode
start_guard -s 38400 ttyS1
wait_until 30 logged 3 ' ended at ' || fail "no three ends logged: $(guard_lines)"
faults=$(restart_faults)
[ -z "$faults" ] || fail "restarts after a long life: $faults"$'\n'"$(guard_lines)"
stop_guard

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
faults=$(restart_faults)
[ -z "$faults" ] || fail "restart delays of a mgetty that cannot run: $faults"
stop_guard
chmod 755 /tmp/mgetty

# Ignores SIGTERM: killed after the 5 s wait, then the new mode's mgetty starts.
echo deaf >/tmp/mgetty.mode
rm -f "$starts"
start_guard -s 38400 ttyS1
wait_until 10 has_starts 1 || fail "no start"
deaf=$(cut -d' ' -f2 "$starts")
kill -USR1 "$guard"
wait_until 20 has_starts 2 || fail "no start after the deaf mgetty"
# By the supervisor's clock: killed no sooner than 5 s after it took the signal.
wait_until 10 logged 1 "^mgetty $deaf \(stopped\|killed\) " || fail "no end of the deaf mgetty logged: $(guard_lines)"
read -r mode_at how killed_at < <(guard_lines | awk -v pid="$deaf" '
  function ms(t) { return int(t * 1000 + 0.5) }
  $1 == "mode" && !m { m = ms($4) }
  $1 == "mgetty" && $2 == pid && ($3 == "stopped" || $3 == "killed") { print m, $3, ms($5) }')
expect_eq "$how" killed "the end of the deaf mgetty"
[ "$killed_at" -ge $((mode_at + 5000)) ] || fail "the deaf mgetty was not given its 5 s: $(guard_lines)"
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
