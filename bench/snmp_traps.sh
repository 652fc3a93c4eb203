#!/bin/bash
# Alarm traps to Debian's snmptrapd listening in the board (bench/run runs
# inside one): bench/tools/trap_send_bench's median and worst.
set -eu
build=$1
NRV_BIN=$build/bin
. "$(dirname "$0")/../tests/board/lib.sh"
trap stop_trap_receiver EXIT
start_trap_receiver
"$build/bench/tools/trap_send_bench"
echo "traps snmptrapd logged (it drops what its socket cannot hold): $(grep -c "^trap " /board/log/traps)"
