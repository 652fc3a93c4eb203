#!/bin/bash
# A full outlet-group form of a power unit with eight outlets (names, times,
# links and switches of all eight) posted to page 67, from exec to exit,
# against the exec of a trivial static program; median and 95th percentile
# of COUNT runs, peak RSS. The lock hold of its write-back is in
# config_lock_bench.
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
count=${COUNT:-1000}
fix=$here/../tests/web/fixtures
tools=$build/bench/tools
admin=4294967295
seg() { "$build/bin/nrvseg" "$@" >/dev/null; }
cd "$build/board/home/hb2/web"

seg fixture "$fix/base.fix"
seg set 'unit_config[0]+9' u8 9
seg set 'unit_config[0]+10' u8 30
seg set 'unit_config[0]+7617' u8 1
seg set 'unit_status[0]' text11 Power-1
seg set 'unit_status[0]+14' u8 10
./nrvget.cgi "47010117${admin}" | grep -qF 'name="p157"' || { echo "config_post: no outlet group on the page" >&2; exit 1; }

form=$(mktemp)
trap 'rm -f "$form"' EXIT
{
  printf 'p020=Power-1&p021=0'
  for j in 0 1 2 3 4 5 6 7; do printf '&p13%d=Outlet+%d' "$j" "$j"; done
  for j in 0 1 2 3 4 5 6 7; do printf '&p14%d=%d' "$j" $((j + 10)); done
  for j in 0 1 2 3 4 5 6 7; do printf '&p20%d=0' "$j"; done
  for j in 0 1 2 3 4 5 6 7; do printf '&p15%d=%d' "$j" $((j % 2)); done
  printf '&ok=OK'
} >"$form"
export REQUEST_METHOD=POST CONTENT_LENGTH
CONTENT_LENGTH=$(stat -c %s "$form")
query="67010117${admin}"
./nrvget.cgi "$query" <"$form" >/dev/null
"$build/bin/nrvseg" dump 'unit_config[0]+3672' 21 | grep -qF 'Outlet 0' ||
  { echo "config_post: the post did not land" >&2; exit 1; }

read -r base_median base_p95 base_rss < <("$tools/exec_spread" "$count" "$tools/trivial_static")
printf '%-34s median %7.1f us  p95 %7.1f us  %6s kB peak RSS\n' "trivial static program" "$base_median" "$base_p95" "$base_rss"
read -r median p95 rss < <("$tools/exec_spread" -i "$form" "$count" ./nrvget.cgi "$query")
printf '%-34s median %7.1f us  p95 %7.1f us  %6s kB peak RSS  %.2fx\n' "outlet-group form, page 67" "$median" "$p95" \
  "$rss" "$(awk -v a="$median" -v b="$base_median" 'BEGIN { print a / b }')"
