# Helpers of the ttyguard scenarios (sourced, not a scenario of its own):
# start and stop the supervisor and find its mgetty through /proc.
. "$(dirname "$0")/lib.sh"

guard=
cleanup() {
  if [ -n "$guard" ]; then kill -TERM "$guard" 2>/dev/null || true; fi
  wait 2>/dev/null || true
}
trap cleanup EXIT

# wait_until SECONDS CMD...: runs CMD until it succeeds, at most SECONDS.
wait_until() {
  local end=$((SECONDS + $(hang_limit "$1")))
  shift
  while [ $SECONDS -lt "$end" ]; do "$@" && return 0; sleep 0.05; done
  "$@"
}

# children PID: the processes whose parent is PID, as "pid state" lines.
children() {
  local f line state ppid
  for f in /proc/[0-9]*/stat; do
    line=$(cat "$f" 2>/dev/null) || continue
    read -r state ppid _ <<<"${line##*) }"
    [ "$ppid" = "$1" ] && echo "${line%% *} $state"
  done
  return 0
}

# child: the pid of the supervisor's only child, empty when it has none or more.
child() {
  local list
  list=$(children "$guard")
  [ -n "$list" ] && [ "$(wc -l <<<"$list")" = 1 ] && echo "${list%% *}"
  return 0
}

no_child() { [ -z "$(children "$guard")" ]; }

# argv PID: the argument vector of PID, words joined by blanks.
argv() { tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | sed 's/ $//'; }

# start_guard ARG...: ttyguard in the background, ready once its pid file is there.
start_guard() {
  rm -f /var/run/ttyguard.pid
  ${NRV_EMULATOR:-} "$NRV_BIN/ttyguard" "$@" &
  guard=$!
  wait_until 10 [ -s /var/run/ttyguard.pid ] || fail "no pid file"
}

# stop_guard: SIGTERM, then its exit status in guard_status.
guard_status=
stop_guard() {
  kill -TERM "$guard"
  guard_status=0
  wait_until 20 guard_ended || fail "ttyguard did not end after SIGTERM"
  wait "$guard" || guard_status=$?
  guard=
}

# state PID: the process state letter of PID (empty once it is gone).
state() {
  local line
  line=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  echo "${line##*) }" | cut -d' ' -f1
}
guard_ended() { [ -z "$(state "$guard")" ] || [ "$(state "$guard")" = Z ]; }

# guard_lines: this supervisor's syslog lines, the text after "ttyguard[PID]: ".
guard_lines() { sed -n "s/^.* ttyguard\[$guard\]: //p" /board/log/syslog 2>/dev/null; }
# logged COUNT TEXT: at least COUNT of its lines hold TEXT.
logged() { [ "$(guard_lines | grep -c -- "$2")" -ge "$1" ]; }

# restart_faults [HOLD_MS]: each restart the supervisor's own log shows against
# its rule, one line each; none when all hold. A child that lived under 1 s by
# the supervisor's clock doubles the delay (1 s first, 30 s at most), a longer
# life sets it to 0; the next start's life begins no sooner than the delay
# after the end, plus HOLD_MS when its exec is held that long, unless a mode
# signal came between.
restart_faults() {
  guard_lines | awk -v hold="${1:-0}" '
    function ms(t) { return int(t * 1000 + 0.5) }
    function doubled(d) { return d == 0 ? 1000 : (d * 2 > 30000 ? 30000 : d * 2) }
    $1 == "mode" { due = 0 }
    $1 == "fork" {
      if ($8 != doubled(delay)) print "after a failed fork: delay " $8 " ms, want " doubled(delay)
      delay = $8; end = ms($4); due = 1
    }
    $3 == "started" {
      s = ms($5)
      if (due && s - end < delay + hold) print "mgetty " $2 " began " s - end " ms after the last end, delay " delay " ms"
      start[$2] = s; due = 0
    }
    $3 == "ended" {
      e = ms($5)
      if (!($2 in start)) print "mgetty " $2 " ended with no start logged"
      else if ($8 != e - start[$2]) print "mgetty " $2 ": life " $8 " ms, but " e - start[$2] " ms from start to end"
      want = $8 < 1000 ? doubled(delay) : 0
      if ($12 != want) print "mgetty " $2 " lived " $8 " ms: delay " $12 " ms, want " want
      delay = $12; end = e; due = 1
    }'
}

# stub_faults FILE [HOLD_S]: with no mode signal sent, the same delays against
# the starts a stand-in mgetty wrote to FILE ("TIME PID ..." lines, its own
# real time): a start ends before its successor is forked, so each start comes
# more than the delay chosen at its forerunner's end (plus HOLD_S) after that
# one's start (less 10 ms: the two clocks may run apart that much).
stub_faults() {
  awk -v hold="${2:-0}" '
    FILENAME == ARGV[1] { if ($3 == "ended") delay[$2] = $12 / 1000; next }
    {
      if (prev != "" && (prev in delay) && $1 - at < delay[prev] + hold - 0.01)
        print "start " FNR " at " $1 ", " $1 - at " s after the one before, delay " delay[prev] " s"
      prev = $2; at = $1
    }' <(guard_lines) "$1"
}
