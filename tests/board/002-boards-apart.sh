#!/bin/bash
# Boards side by side never meet: a segment created in one is seen neither in
# another board nor on the host.
set -eu
. "$(dirname "$0")/lib.sh"
key=0x000004d2
count_host() { ipcs -m 2>/dev/null | awk -v k=$key '$1 == k' | wc -l; }

out=$(mktemp)
trap 'kill $board 2>/dev/null || true; rm -f "$out"' EXIT
before=$(count_host)
sim/board run -- sh -c "${NRV_EMULATOR:-} $NRV_BIN/nrvseg create && echo ready && sleep $(hang_limit 30)" > "$out" &
board=$!
wait_for "the first board did not start" 10 grep -q ready "$out"

other=$(sim/board run -- sh -c "ipcs -m | awk -v k=$key '\$1 == k' | wc -l")
expect_eq "$other" 0 "segments seen in a second board"
expect_eq "$(count_host)" "$before" "segments seen on the host"
echo "002-boards-apart: ok"
