#!/bin/bash
# The largest status views from exec to exit: the rack detail page of a rack
# of 60 height units, and the wireless-32 page in the horizontal layout with
# 32 sensors; mean wall and CPU time and peak RSS per request.
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
count=${COUNT:-200}
fix=$here/../tests/web/fixtures
seg() { "$build/bin/nrvseg" "$@" >/dev/null; }
seg fixture "$fix/base.fix"
seg fixture "$fix/rack.fix"
seg set 'unit_status[0]+14' u8 60
cd "$build/board/home/hb2/web"
"$build/bench/tools/exec_bench" "$count" ./nrvstatus.cgi 1730160174294967295 | sed 's|^\./nrvstatus.cgi|rack detail, 60 height units:|'
seg fixture "$fix/base.fix"
seg fixture "$fix/wl32.fix"
seg set 'unit_status[0]+14' u8 32
seg set user_table+1168 u32 0x10000
"$build/bench/tools/exec_bench" "$count" ./nrvstatus.cgi 1290101174294967295 | sed 's|^\./nrvstatus.cgi|wireless 32, horizontal:|'
