#!/bin/bash
# nrv_main carries out the request bytes of any client slot: a user table
# saved for slot 7 as for slot 3, a unit's configuration edit saved after its
# 2000 ms wait, and the administrator's login told in the event log.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

start_daemon
cd /home/hb2
for slot in 3 7; do
  rm -f NRV.PWD
  nrvseg set "client_slots[$slot]+174" u8 1
  nrvseg wait "client_slots[$slot]+174" u8 0 "$(hang_limit 10)" || fail "users request of slot $slot not taken"
  [ -f NRV.PWD ] || fail "NRV.PWD not saved for slot $slot"
done

rm -f NRV.CFG
nrvseg set 'unit_config[1]+0' u8 1
nrvseg wait 'unit_config[1]+0' u8 0 "$(hang_limit 10)" || fail "unit configuration mark not taken"
end=$((SECONDS + $(hang_limit 10)))
while [ $SECONDS -lt $end ] && [ ! -f NRV.CFG ]; do sleep 0.1; done
[ -f NRV.CFG ] || fail "NRV.CFG not saved after the edit"

# A login: the ageing runs once in fifteen passes.
nrvseg set 'admin_session+12' text15 alice
nrvseg set 'admin_session+4' u32 17
nrvseg set 'admin_session+8' u32 "$(date +%s)"
nrvseg set 'admin_session+0' u8 1
end=$((SECONDS + $(hang_limit 10)))
while [ $SECONDS -lt $end ] && ! grep -q 'Administrator alice logged in' /home/nrv/download/event.log 2>/dev/null; do
  sleep 0.1
done
grep -q 'Administrator alice logged in' /home/nrv/download/event.log || fail "no login event"

kill -TERM "$daemon_pid"
stop_daemon
expect_eq "$daemon_status" 0 "exit status"
echo "110-nrv-main-requests: ok"
