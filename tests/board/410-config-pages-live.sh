#!/bin/bash
# The configuration pages with the real protocols: nrv_main, unitbus and the
# simulated units of config-pages.scn behind the board's web server. Page 47
# of each unit and the central page, each parsed whole as a browser does;
# the climate unit here named "<i>x</i>", which must stay text; a user
# without rights gets only the no-rights page.
set -eu
. "$(dirname "$0")/239-views-live-lib.sh"

check=$live_root/tests/web/config/check_live_page.py
conf() { curl -sS --max-time "$(hang_limit 30)" "http://127.0.0.1:8080/nrvget.cgi?$1"; }
query() { printf '%02d%02d%02d%02d%.10u' "$1" "$2" "${3:-0}" "${4:-17}" "${5:-$live_session}"; }

sed 's/^name Climate-3.*/name <i>x<\/i>/' "$live_root/sim/scenarios/config-pages.scn" > /board/config-pages.scn
start_live
play /board/config-pages.scn 1:2 2:3 3:4 4:5

# unit:kind:texts that the page shows (| between them)
for want in "1:unit:IO-Rack1" "2:unit:Access-2" "3:unit:<i>x</i>" "4:unit:Fan-4" "5:central:"; do
  u=${want%%:*} rest=${want#*:}
  conf "$(query 47 "$u")" > "/board/page47-$u.html"
  "$check" "${rest%%:*}" "/board/page47-$u.html" "${rest#*:}" || fail "page 47 of unit $u"
done

# User 1 with a live session and no rights at all.
now=$(date +%s)
nrvseg set 'user_table+720' u32 0 >/dev/null
nrvseg set 'user_table+784' u32 0 >/dev/null
nrvseg set 'user_table+1488' i32 3600 >/dev/null
nrvseg set 'sessions[0]+4' i32 12345 >/dev/null
nrvseg set 'sessions[0]+8' i32 "$now" >/dev/null
nrvseg set 'sessions[0]' u8 1 >/dev/null
for u in 1 3 5; do
  conf "$(query 47 "$u" 0 1 12345)" > /board/norights.html
  "$check" norights /board/norights.html "nrvstatus.cgi?1000101010000012345" || fail "page 47 of unit $u for a user without rights"
done
echo "410-config-pages-live: ok"
