#!/bin/bash
# Runs on the host: bench/run starts every benchmark in a board of its own, so
# the record files, segment and files that net_save_bench leaves never reach
# the next one (factory_state names whatever did). Started inside a board,
# bench/run refuses. The check leaves out what the board binds for the run,
# also when it lies under /tmp, and nothing beside it.
set -eu
. "$(dirname "$0")/../board/lib.sh"

here=$(pwd)
out=$(mktemp)
top=$(mktemp -d /tmp/nrv-checkout.XXXXXX)
trap 'rm -rf "$out" "$top"' EXIT
status=0
bench/run "$NRV_BUILD" '@(net_save_bench|factory_state)' >"$out" 2>&1 || status=$?
grep -q '^== net_save_bench' "$out" || fail "net_save_bench did not run: $(cat "$out")"
grep -q '^factory_state: the board as a fresh one' "$out" || fail "$(sed -n '/^== factory_state/,$p' "$out")"
expect_eq "$status" 0 "bench/run's status"

status=0
sim/board run -- bench/run "$NRV_BUILD" factory_state >"$out" 2>&1 || status=$?
expect_eq "$status" 2 "bench/run's status inside a board"
grep -q 'run it on the host' "$out" || fail "no refusal: $(cat "$out")"

# A checkout (its scripts; the build stays in this one, seen through the
# working folder) right in /tmp and deeper; a working folder and an output
# folder under /tmp with this checkout.
mkdir -p "$top/x/y/clone" "$top/work/a" "$top/out/b"
for checkout in "$top" "$top/x/y/clone"; do
  cp -a sim bench "$checkout/"
done
# checkout|working folder|NRV_BOARD_OUT
cases=(
  "$top|$here|"
  "$top/x/y/clone|$here|"
  "$here|$top/work/a|$top/out/b"
)
for c in "${cases[@]}"; do
  IFS='|' read -r checkout work board_out <<<"$c"
  run() { (cd "$work" && NRV_BOARD_OUT=$board_out "$@"); }
  status=0
  run "$checkout/bench/run" "$NRV_BUILD" factory_state >"$out" 2>&1 || status=$?
  grep -q '^factory_state: the board as a fresh one' "$out" || fail "$c: $(sed -n '/^== factory_state/,$p' "$out")"
  expect_eq "$status" 0 "$c: bench/run's status"
  # What a benchmark leaves beside them, in /tmp and in the folders made above
  # them, is named, and nothing else is.
  planted=(/tmp/left)
  for dir in "${checkout%/*}" "${work%/*}" "${board_out%/*}"; do
    case $dir in /tmp/*) planted+=("$dir/left.$RANDOM") ;; esac
  done
  status=0
  run "$checkout/sim/board" run -- bash -c 'touch "${@:3}" && exec "$1/bench/factory_state.sh" "$2"' \
    - "$checkout" "$NRV_BUILD" "${planted[@]}" >"$out" 2>&1 || status=$?
  expect_eq "$status" 1 "$c: factory_state's status with files left"
  expect_eq "$(sed -n 's/^  //p' "$out" | sort)" "$(printf '%s\n' "${planted[@]}" | sort -u)" "$c: what was left"
done
echo "bench_factory_state: ok"
