#!/bin/bash
# Runs on the host: boards side by side have their own board simulators, so a
# key held in one board is not held in another; and a board still ends with
# its command's status.
set -eu
. "$(dirname "$0")/lib.sh"

out=$(mktemp)
trap 'kill $board 2>/dev/null || true; rm -f "$out"' EXIT
sim/board run -- sh -c "$NRV_BIN/boardsim key press && $NRV_BIN/boardsim read panel && echo ready && sleep $(hang_limit 30)" > "$out" &
board=$!
wait_for "the first board did not start" 30 grep -q ready "$out"
expect_eq "$(head -1 "$out")" 0x08 "panel byte in the first board"
expect_eq "$(sim/board run -- "$NRV_BIN/boardsim" read panel)" 0x00 "panel byte in a second board"

# The board ends with its command's status, simulator or not.
status=0
sim/board run -- sh -c 'exit 7' || status=$?
expect_eq "$status" 7 "status of a board's command"
echo "153-boardsim-apart: ok"
