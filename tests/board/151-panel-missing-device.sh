#!/bin/bash
# A board whose relay and key device is missing: the daemon's start ends with
# the open's error and status 1.
set -eu
. "$(dirname "$0")/lib.sh"

rm /dev/alarm
cd /home/hb2
status=0
prog nrv_main > /tmp/nrv_main.out 2>&1 || status=$?
expect_eq "$status" 1 "exit status"
tr -d '\r' < /tmp/nrv_main.out | grep -qx 'openA: No such file or directory' || fail "no openA line: $(cat /tmp/nrv_main.out)"
! grep -q 'VCC status' /tmp/nrv_main.out || fail "the start went on after the missing device"
echo "151-panel-missing-device: ok"
