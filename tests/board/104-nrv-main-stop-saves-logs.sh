#!/bin/bash
# An event that came after the start-up is in EVENT.LOGS once SIGTERM ended
# the daemon (the 30-minute save alone would have lost it), and the next
# start loads it back.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

start_daemon
nrvseg set 'client_slots[3]+181' text200 'event before the stop'
end=$((SECONDS + $(hang_limit 30)))
until grep -qaF 'event before the stop' /home/nrv/download/event.log 2>/dev/null; do
  [ $SECONDS -lt $end ] || fail "the client event never reached the event log"
  sleep 0.05
done
grep -qaF 'event before the stop' EVENT.LOGS && fail "EVENT.LOGS saved before the stop: the check shows nothing"
kill -TERM "$daemon_pid"
stop_daemon
expect_eq "$daemon_status" 0 "exit status after SIGTERM"
grep -qaF 'event before the stop' EVENT.LOGS || fail "EVENT.LOGS lacks the event after SIGTERM"

rm -f /home/nrv/download/event.log
start_daemon
grep -qaF 'event before the stop' /home/nrv/download/event.log ||
  fail "the restarted daemon lost the event: $(cat /home/nrv/download/event.log)"
kill -TERM "$daemon_pid"
stop_daemon
echo "104-nrv-main-stop-saves-logs: ok"
