#!/bin/bash
# A page posts a sensor name every 0.5 s for 30 s, never leaving the 2 s
# without an edit that the save of NRV.CFG waits for; then nrv_main is
# killed with SIGKILL. The file holds a name whose "Saved." came at most 12 s
# before the kill: the longest wait of the save is 10 s after the first edit
# not yet saved.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"

file_name() { file_text /home/hb2/NRV.CFG $((16 + 5153)) 21; }
now_ms() { date +%s%3N; }

start_live
play config-pages.scn 1:2
nrvseg set general_settings+5 u8 1 >/dev/null

# Each answer "NAME MS" with the time it came.
: >/tmp/answers
start=$(now_ms) i=0
while [ "$(now_ms)" -lt $((start + 30000)) ]; do
  i=$((i + 1))
  page=$(cfg_post 67 1 1 "$admin_slot" "p022=S$i&ok=OK")
  case "$page" in *'id="done">Saved.'*) ;; *) fail "post S$i not saved: $page" ;; esac
  echo "S$i $(now_ms)" >>/tmp/answers
  # Post i+1 at 0.5 s after the start of post i, or at once when that is past.
  wait_ms=$((start + 500 * i - $(now_ms)))
  [ "$wait_ms" -le 0 ] || sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
done
killed_at=$(now_ms)
kill -KILL "$daemon_pid"
wait "$daemon_pid" || true
daemon_pid=

stored=$(file_name)
answered_at=$(awk -v s="$stored" '$1 == s {print $2}' /tmp/answers)
[ -n "$answered_at" ] || fail "NRV.CFG holds '$stored', no post of this stream"
age=$((killed_at - answered_at))
echo "$i posts; NRV.CFG holds $stored, answered $age ms before the kill" >&2
[ "$age" -le 12000 ] || fail "NRV.CFG holds a change answered $age ms before the kill"
echo "115-edit-stream-saved-in-time: ok"
