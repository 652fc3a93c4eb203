#!/bin/bash
# Instructions of one idle main-loop pass (callgrind) against those of the
# region copies: the list every pass once had to make (8 regions in, 6 out,
# about 158 KB), and what an idle pass still must copy (8 in, 3 out: the alarm
# list, alarm history and event log go out only when changed). Goal: a pass
# costs at most the first.
set -eu
build=$(cd "${1:-build}" && pwd)
command -v valgrind >/dev/null || { echo "nrv_main_callgrind: valgrind missing, skipped"; exit 0; }
passes=200
out=/tmp/nrv_main.callgrind
ir() {
  valgrind --tool=callgrind --callgrind-out-file="$out.$1" --toggle-collect="$1" \
    "$build/bench/nrv_main_pass_bench" cost "$passes" >/dev/null 2>&1
  awk '/^(summary|totals):/ { print $2; exit }' "$out.$1"
}
pass=$(ir Measured_Passes)
copies=$(ir Measured_Copies)
idle=$(ir Measured_Idle_Copies)
awk -v p="$pass" -v c="$copies" -v i="$idle" -v n="$passes" 'BEGIN {
  printf "one idle main-loop pass: %.0f instructions\n", p / n
  printf "  copies of 8 regions in, 6 out: %.0f; ratio %.2f (goal: at most 1.00)\n", c / n, p / c
  printf "figure: pass_vs_copies %.2f x <=1\n", p / c
  printf "  copies of 8 regions in, 3 out: %.0f; ratio %.2f\n", i / n, p / i
  printf "  (a pass also keeps the copy-in image of the six regions written back by\n"
  printf "  changed bytes, 51908 bytes; valgrind counts a large memcpy at about one\n"
  printf "  instruction per byte, so these figures weigh bytes copied, not time)\n" }'
