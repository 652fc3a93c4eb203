#!/bin/bash
# One overview request of nrvstatus (four units, the administrator's session)
# from exec to exit, against the exec of a trivial static program; target:
# at most twice the trivial program's wall time. Also its CPU time and peak RSS.
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
count=${COUNT:-300}
. "$here/bench_lib"
"$build/bin/nrvseg" fixture "$here/../tests/web/status.fixture" >/dev/null
cd "$build/board/home/hb2/web"
trivial=$("$build/bench/tools/exec_bench" "$count" "$build/bench/tools/trivial_static" | sed 's|^[^ ]*/|trivial: |')
overview=$("$build/bench/tools/exec_bench" "$count" ./nrvstatus.cgi 1000101174294967295 | sed 's|^\./nrvstatus.cgi|overview:|')
printf '%s\n%s\n' "$trivial" "$overview"
figure overview_wall "$(awk -v a="$(echo "$overview" | awk '{ print $2 }')" -v b="$(echo "$trivial" | awk '{ print $3 }')" \
  'BEGIN { printf "%.2f", a / b }')" x_trivial "<=2"
