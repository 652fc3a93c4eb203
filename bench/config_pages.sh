#!/bin/bash
# The configuration pages from exec to exit: page 47 of a climate unit, the
# switchable output tab of an I/O unit and the central unit's page, each
# against the exec of a trivial static program (goal: at most twice its
# median); median and 95th percentile of COUNT runs, peak RSS. Then a full
# outlet-group form of a power unit with eight outlets (names, times, links
# and switches) posted to page 67 (its write-back's lock hold is in
# config_lock_bench).
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
count=${COUNT:-1000}
. "$here/bench_lib"
fix=$here/../tests/web/fixtures
tools=$build/bench/tools
admin=4294967295
seg() { "$build/bin/nrvseg" "$@" >/dev/null; }
cd "$build/board/home/hb2/web"

read -r base_median base_p95 base_rss < <("$tools/exec_spread" "$count" "$tools/trivial_static")
printf '%-28s median %7.1f us  p95 %7.1f us  %6s kB peak RSS\n' "trivial static program" "$base_median" "$base_p95" "$base_rss"
# spread NAME QUERY [FORM] [FIGURE]: one page (or the post of FORM) against
# the trivial program; FIGURE names its ratio in the table.
spread() {
  local median p95 rss
  read -r median p95 rss < <(if [ -n "${3:-}" ]; then
    REQUEST_METHOD=POST HTTP_HOST=127.0.0.1 HTTP_ORIGIN=http://127.0.0.1 CONTENT_LENGTH=$(stat -c %s "$3") "$tools/exec_spread" -i "$3" "$count" ./nrvget.cgi "$2"
  else "$tools/exec_spread" "$count" ./nrvget.cgi "$2"; fi)
  printf '%-28s median %7.1f us  p95 %7.1f us  %6s kB peak RSS  %.2fx\n' "$1" "$median" "$p95" "$rss" \
    "$(awk -v a="$median" -v b="$base_median" 'BEGIN { print a / b }')"
  [ -z "${4:-}" ] || figure "$4" "$(awk -v a="$median" -v b="$base_median" 'BEGIN { printf "%.2f", a / b }')" x_trivial "<=2"
}

# page_ok QUERY TEXT: the page holds TEXT (the fixture gave the page its body, not the error page).
page_ok() { ./nrvget.cgi "$1" | grep -qF "$2" || { echo "config_pages: page $1 lacks '$2'" >&2; exit 1; }; }

# A climate unit: temperature and humidity, a fan output.
seg fixture "$fix/base.fix"
seg set 'unit_config[0]+9' u8 4
seg set 'unit_status[0]' text11 Climate-1
seg set 'unit_config[0]+10' hex2 '0A 0C'
seg set 'unit_config[0]+70' text21 'Inlet front'
seg set 'unit_config[0]+91' text21 'Humidity front'
seg set 'unit_status[0]+76' i32 88
page_ok "47010117${admin}" "High limit"
spread "climate unit, page 47" "47010117${admin}" "" climate_page47
# An I/O unit whose third tab is a switchable output over an empty slot.
seg fixture "$fix/base.fix"
seg set 'unit_config[0]+9' u8 2
seg set 'unit_status[0]' text11 IO-1
seg set 'unit_config[0]+10' hex3 '0A 0C 01'
seg set 'unit_status[0]+3437' hex3 '01 09 0B'
page_ok "47010317${admin}" "Output state"
spread "I/O unit, output tab" "47010317${admin}" "" io_output_tab
page_ok "47050117${admin}" "<form"
spread "central unit, page 47" "47050117${admin}" "" central_page47

# A power unit with eight outlets in module 1: the whole outlet-group form.
# nrvget takes a post only while nrv_main runs and has loaded its records: a
# sleeping stand-in under its name, its pid in slot 0 and in the loaded mark.
standin=$(mktemp -d)
cp "$(command -v sleep)" "$standin/nrv_main"
"$standin/nrv_main" 3600 &
standin_pid=$!
trap 'kill $standin_pid; rm -rf "$standin" "${form:-}"' EXIT
seg fixture "$fix/base.fix"
seg set 'client_slots[0]+28' u32 "$standin_pid"
seg loaded "$standin_pid"
seg set 'unit_config[0]+9' u8 9
seg set 'unit_config[0]+10' u8 30
seg set 'unit_config[0]+7617' u8 1
seg set 'unit_status[0]' text11 Power-1
page_ok "47010117${admin}" 'name="p157"'
form=$(mktemp)
{
  printf 'p020=Power-1&p021=0'
  for j in 0 1 2 3 4 5 6 7; do printf '&p13%d=Outlet+%d&p14%d=%d&p20%d=0&p15%d=%d' "$j" "$j" "$j" $((j + 10)) "$j" "$j" $((j % 2)); done
  printf '&ok=OK'
} >"$form"
REQUEST_METHOD=POST HTTP_HOST=127.0.0.1 HTTP_ORIGIN=http://127.0.0.1 CONTENT_LENGTH=$(stat -c %s "$form") ./nrvget.cgi "67010117${admin}" <"$form" >/dev/null
"$build/bin/nrvseg" dump 'unit_config[0]+3672' 21 | grep -qF 'Outlet 0' || { echo "config_pages: the form did not land" >&2; exit 1; }
spread "outlet-group form, page 67" "67010117${admin}" "$form"
