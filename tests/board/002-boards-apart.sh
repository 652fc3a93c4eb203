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
sim/board run -- sh -c "${NRV_EMULATOR:-} $NRV_BIN/nrvseg create && echo ready && sleep 30" > "$out" &
board=$!
for _ in $(seq 100); do grep -q ready "$out" && break; sleep 0.1; done
grep -q ready "$out" || fail "the first board did not start"

other=$(sim/board run -- sh -c "ipcs -m | awk -v k=$key '\$1 == k' | wc -l")
expect_eq "$other" 0 "segments seen in a second board"
expect_eq "$(count_host)" "$before" "segments seen on the host"
echo "002-boards-apart: ok"
