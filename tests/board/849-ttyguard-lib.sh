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
