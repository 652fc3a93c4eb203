#!/bin/bash
# A damaged language file is refused at start-up with a console line and the
# texts stay empty; a missing file leaves them empty without a line.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

# A %n text in the English file: the file is refused.
off=$(od -An -tu2 -j $((8 + 2 * 2410)) -N2 /home/hb2/web_e.txt | tr -d ' ')
printf '%%n' | dd of=/home/hb2/web_e.txt bs=1 seek=$((6152 + off)) conv=notrunc status=none
start_daemon
grep -q "'/home/hb2/web_e.txt' Invalid" /board/log/nrv_main.out || fail "no console line: $(cat /board/log/nrv_main.out)"
expect_eq "$(nrvseg get system_state+309 u8)" 0 "texts loaded after a refused file"
expect_eq "$(text 2410)" "" "text 2410 after a refused file"
kill -TERM "$daemon_pid"; stop_daemon

rm /home/hb2/web_e.txt
: > /board/log/calls
start_daemon
expect_eq "$(nrvseg get system_state+309 u8)" 0 "texts loaded without a file"
expect_eq "$(text 2)" "" "text 2 without a file"
grep -q "Invalid" /board/log/nrv_main.out && fail "console line for a missing file"
kill -TERM "$daemon_pid"; stop_daemon
echo "103-nrv-main-language: ok"
