#!/bin/bash
# Runs on the host: bench/run starts every benchmark in a board of its own, so
# the record files, segment and files that net_save_bench leaves never reach
# the next one (factory_state names whatever did). Started inside a board,
# bench/run refuses.
set -eu
. "$(dirname "$0")/../board/lib.sh"

out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
bench/run "$NRV_BUILD" '@(net_save_bench|factory_state)' >"$out" 2>&1 || status=$?
grep -q '^== net_save_bench' "$out" || fail "net_save_bench did not run: $(cat "$out")"
grep -q '^factory_state: the board as a fresh one' "$out" || fail "$(sed -n '/^== factory_state/,$p' "$out")"
expect_eq "$status" 0 "bench/run's status"

status=0
sim/board run -- bench/run "$NRV_BUILD" factory_state >"$out" 2>&1 || status=$?
expect_eq "$status" 2 "bench/run's status inside a board"
grep -q 'run it on the host' "$out" || fail "no refusal: $(cat "$out")"
echo "bench_factory_state: ok"
