#!/bin/bash
# nrv_main starts in the board: version texts, language texts, the SNMP agent
# and the reachability check; SIGTERM ends it with status 0 and no IPC left.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

start_daemon
expect_eq "$(nrvseg get 'client_slots[0]+164' text10)" V2.95.00 "version in slot 0"
expect_eq "$(nrvseg get 'client_slots[0]+160' u32)" 1393419410 "build time in slot 0"
expect_eq "$(nrvseg get system_state+4 text20)" V2.95.00 "version in the system state"
# Fixed fields are filled whole: nothing but zeros behind the text.
expect_eq "$(nrvseg get system_state+12 hex12)" "00 00 00 00 00 00 00 00 00 00 00 00" "rest of the version field"
expect_eq "$(nrvseg get system_state+24 text20)" "$(uname -r | cut -c1-19)" "kernel release"
expect_eq "$(nrvseg get system_state+308 u8)" 1 "hardware generation"
expect_eq "$(nrvseg get system_state+309 u8)" 1 "texts loaded"
expect_eq "$(nrvseg get text_marker text8)" wtloaded "language marker"
expect_eq "$(text 2410)" "Language changed to %s" "text 2410"
expect_eq "$(text 2)" "English" "text 2"
wait_call 'snmpd -l /dev/null'
wait_call 'ping.sh 0.0.0.0'
grep -q 'nrv_main, Version: V2.95.00, Build Date: Wed Feb 26 ' /board/log/nrv_main.out || fail "banner: $(cat /board/log/nrv_main.out)"

kill -TERM "$daemon_pid"
stop_daemon
expect_eq "$daemon_status" 0 "exit status after SIGTERM"
no_ipc_left
grep -q 'Terminated' /board/log/nrv_main.out || fail "end banner missing"
echo "100-nrv-main-start: ok"
