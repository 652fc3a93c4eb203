#!/bin/bash
# The command line selects the hardware generation and the version text;
# SIGINT ends the daemon like SIGTERM.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

check() {
  local want_gen=$1 want_version=$2
  shift 2
  : > /board/log/calls
  start_daemon "$@"
  expect_eq "$(nrvseg get system_state+308 u8)" "$want_gen" "generation for '$*'"
  expect_eq "$(nrvseg get system_state+4 text20)" "$want_version" "version for '$*'"
  expect_eq "$(nrvseg get 'client_slots[0]+164' text10)" "$want_version" "slot version for '$*'"
  kill -INT "$daemon_pid"
  stop_daemon
  expect_eq "$daemon_status" 0 "exit status for '$*'"
  no_ipc_left
}

check 2 V5.95.00 2
check 2 V5.95.00 2x
check 1 V2.95.00
check 1 V2.95.00 1
check 1 V2.95.00 2 3
echo "101-nrv-main-generation: ok"
