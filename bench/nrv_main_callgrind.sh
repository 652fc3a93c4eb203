#!/bin/bash
# Instructions of one main-loop pass (callgrind) against those of the region
# copies every pass must make (8 regions in, 6 out, about 158 KB), so that our
# own work per pass is known as a multiple of the mandated copying.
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
awk -v p="$pass" -v c="$copies" -v n="$passes" 'BEGIN {
  printf "one main-loop pass: %.0f instructions; mandated copies alone: %.0f; ratio %.2f\n", p / n, c / n, p / c }'
