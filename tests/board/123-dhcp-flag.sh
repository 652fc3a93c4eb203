#!/bin/bash
# The DHCP flag file and the network record disagree at start: the file is
# rewritten, the change is an event, the logs are saved with the events that
# were there, and the board restarts. A flag file that reads neither 0 nor 1
# is left alone and nothing restarts.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

reboots() { grep -c '^reboot' /board/log/calls 2>/dev/null || true; }

start_daemon
nrvseg set 'client_slots[3]+181' text200 'event before the change'
end=$((SECONDS + $(hang_limit 30)))
until grep -qaF 'event before the change' /home/nrv/download/event.log 2>/dev/null; do
  [ $SECONDS -lt $end ] || fail "the client event never reached the event log"
  sleep 0.05
done
kill -TERM "$daemon_pid"
stop_daemon
expect_eq "$(reboots)" 0 "restarts with the file in agreement"

# The record says DHCP off (the defaults), the file says on.
echo 1 > /jffs2/etc/dhcp/netconfig
start_daemon
wait_call "reboot ''"
expect_eq "$(cat /jffs2/etc/dhcp/netconfig)" 0 "flag file"
off_text=$(text 2421)
grep -qaF "$off_text" EVENT.LOGS || fail "EVENT.LOGS lacks '$off_text'"
grep -qaF 'event before the change' EVENT.LOGS || fail "EVENT.LOGS lost the earlier event"
kill -TERM "$daemon_pid"
stop_daemon

echo 7 > /jffs2/etc/dhcp/netconfig
start_daemon
grep -qF 'DHCP flag file unreadable, left as it is' /board/log/nrv_main.out ||
  fail "no console line: $(cat /board/log/nrv_main.out)"
expect_eq "$(cat /jffs2/etc/dhcp/netconfig)" 7 "unreadable flag file"
expect_eq "$(reboots)" 1 "restarts"
kill -TERM "$daemon_pid"
stop_daemon
echo "123-dhcp-flag: ok"
