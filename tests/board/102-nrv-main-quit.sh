#!/bin/bash
# The quit byte of the system state ends the main loop; the daemon removes
# segment and semaphore and ends with status 0.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

start_daemon
nrvseg set system_state+1 u8 1
end=$((SECONDS + $(hang_limit 30)))
while [ $SECONDS -lt $end ] && kill -0 "$daemon_pid" 2>/dev/null; do sleep 0.02; done
kill -0 "$daemon_pid" 2>/dev/null && fail "nrv_main still runs 30 s after the quit byte"
stop_daemon
expect_eq "$daemon_status" 0 "exit status after the quit byte"
no_ipc_left
echo "102-nrv-main-quit: ok"
