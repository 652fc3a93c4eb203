#!/bin/bash
# Sensor names posted on the unit page while nrv_main stops on a slow flash
# (strace delays each of its fsyncs by 200 ms), post after post until it has
# ended, twice. From the start of its stop the pages refuse posts: every
# post answered "Saved." is in NRV.CFG after the stop and in the segment
# after the next start; every other post was answered that the settings
# were not saved, or may not have been (written back as the stop began),
# or, once nrv_main removed the segment and the session with it, sent to
# the login (judged by the segment gone, not by the process, which may take
# its time to exit after that); one that was not saved is nowhere.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"
# The sanitizer build's leak check does not work in a traced process.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# The fields the posts go to in turn: unit and sensor slot (1-based).
fields=("1 1" "1 2" "2 1" "2 2" "2 3" "2 4" "2 5" "2 6")
# name_at U S: the sensor's name in the segment; file_name_at U S: in NRV.CFG.
name_at() { nrvseg get "unit_config[$(($1 - 1))]+$((5153 + 21 * ($2 - 1)))" text21; }
file_name_at() { file_text /home/hb2/NRV.CFG $((16 + 8100 * ($1 - 1) + 5153 + 21 * ($2 - 1))) 21; }
# segment_id: the id of the segment under key 1234 (none once nrv_main has
# removed its own, until a page program makes a new one).
segment_id() { ipcs -m | awk '$1 == "0x000004d2" { print $2 }'; }
# alive PID: the process runs (a zombie that ended does not).
alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  case "$stat" in *") Z "*) return 1 ;; esac
}
units_up() {
  wait_for "unit 1 not set up: state $(nrvseg get 'unit_status[0]+12' u8)" 60 field_is 'unit_status[0]+12' u8 1
  wait_for "unit 2 not set up: state $(nrvseg get 'unit_status[1]+12' u8)" 60 field_is 'unit_status[1]+12' u8 1
}

start_live
play config-pages.scn 1:2 2:3
nrvseg set general_settings+5 u8 1 >/dev/null

for round in 1 2; do
  # A: a post saved before the stop begins.
  page=$(cfg_post 67 1 1 "$admin_slot" "p022=A$round&ok=OK")
  case "$page" in *'id="done">Saved.'*) ;; *) fail "round $round: post A not saved: $page" ;; esac
  a_saved() { [ "$(file_name_at 1 1)" = "A$round" ]; }
  wait_for "round $round: NRV.CFG lacks post A: $(file_name_at 1 1)" 30 a_saved

  trace=/tmp/fsync.$round
  strace -f -p "$daemon_pid" -o "$trace" -e trace=fsync,fdatasync \
    -e inject=fsync,fdatasync:delay_enter=200000 2>/tmp/strace.err &
  tracer=$!
  attached() { grep -q attached /tmp/strace.err; }
  wait_for "strace did not attach: $(cat /tmp/strace.err)" 30 attached

  # B1, B2 ...: until nrv_main has ended. Each answer: saved, lost (not
  # taken), or maybe (written back while the stop began).
  daemon_segment=$(segment_id)
  [ -n "$daemon_segment" ] || fail "round $round: no segment before the stop: $(ipcs -m)"
  kill -TERM "$daemon_pid"
  declare -A last_saved=() maybe=() answered=()
  refused=() i=0 end=$((SECONDS + $(hang_limit 120)))
  while alive "$daemon_pid"; do
    [ $SECONDS -lt $end ] || fail "round $round: nrv_main did not end"
    i=$((i + 1))
    field=${fields[$(((i - 1) % ${#fields[@]}))]}
    value="R${round}B$i"
    page=$(cfg_post 67 "${field% *}" "${field#* }" "$admin_slot" "p022=$value&ok=OK")
    case "$page" in
      *'id="done">Saved.'*) last_saved[$field]=$value maybe[$field]= ;;
      *'Settings not saved: the monitoring program is not running.'*) refused+=("$value") ;;
      # Once nrv_main has removed its segment, the session is gone with it.
      *'<title>Wrong user</title>'*)
        [ "$(segment_id)" != "$daemon_segment" ] || fail "round $round: $value: wrong user while nrv_main's segment stands"
        refused+=("$value") ;;
      *'Settings may not have been saved: the monitoring program ended during the change.'*)
        maybe[$field]="${maybe[$field]:-} $value" ;;
      *) fail "round $round: post $value has no word of what became of it: $page" ;;
    esac
    answered[v$value]=1
  done
  status=0
  wait "$daemon_pid" || status=$?
  daemon_pid=
  expect_eq "$status" 0 "round $round: nrv_main's status"
  wait "$tracer" 2>/dev/null || true
  grep -q 'fsync.*DELAYED' "$trace" || fail "round $round: no fsync was slowed: $(tail -5 "$trace")"

  # In the file each field holds its last post answered "Saved." (or post A),
  # or a later one that may have been saved; a refused post is nowhere.
  declare -A stored=()
  for field in "${fields[@]}"; do
    stored[$field]=$(file_name_at $field)
    want=${last_saved[$field]:-}
    [ -n "$want" ] || { [ "$field" = "1 1" ] && want=A$round; }
    case " $want ${maybe[$field]:-} " in
      *" ${stored[$field]} "*) ;;
      *) [ -z "$want" ] && [ -z "${answered[v${stored[$field]}]:-}" ] ||
        fail "round $round: unit ${field% *} sensor ${field#* } holds '${stored[$field]}', not the post saved last ('$want')" ;;
    esac
  done
  for value in "${refused[@]}"; do
    grep -q "$value" /home/hb2/NRV.CFG && fail "round $round: refused post $value was saved"
  done
  echo "round $round: $i posts during the stop, ${#refused[@]} refused, saved: ${last_saved[*]:-none}" >&2

  start_nrv_main
  # The segment is new: the session and the web mode are set again.
  nrvseg set admin_session+4 u32 "$live_session" >/dev/null
  nrvseg set admin_session u8 1 >/dev/null
  nrvseg set general_settings+5 u8 1 >/dev/null
  units_up
  for field in "${fields[@]}"; do
    expect_eq "$(name_at $field)" "${stored[$field]}" "round $round: unit ${field% *} sensor ${field#* } after the restart"
  done
  unset last_saved maybe answered stored
done
echo "448-config-posts-during-stop: ok"
