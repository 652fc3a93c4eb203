#!/bin/bash
# NRV.CMB across restarts: the first start writes defaults, the file, its
# download copy and both listings; an edit in the file is there after the next
# start; a file of the old layout is converted and rewritten.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

file=/home/hb2/NRV.CMB
stop() {
  kill -TERM "$daemon_pid"
  stop_daemon
}
# poke OFFSET BYTE: one byte of the record file changed in place.
poke() { printf "\\x$(printf %02x "$2")" | dd of="$file" bs=1 seek="$1" conv=notrunc status=none; }

start_daemon
grep -qF "'NRV.CMB' Missing" /board/log/nrv_main.out || fail "no Missing line: $(cat /board/log/nrv_main.out)"
expect_eq "$(stat -c %s "$file")" 5056 "size of NRV.CMB"
cmp -s "$file" /home/nrv/download/nrv.cmb || fail "download copy differs from NRV.CMB"
[ -s /home/nrv/download/combination.log ] || fail "combination.log missing"
[ -s /home/nrv/download/sd_combination.log ] || fail "sd_combination.log missing"
expect_eq "$(nrvseg get 'combinations[41]+2' u8)" 4 "default state of a condition"
expect_eq "$(nrvseg get 'shutdown_servers[13]' text21)" "Server 02:04" "default server name"
expect_eq "$(nrvseg get 'shutdown_servers[13]+38' u16)" 6003 "default server port"

# Entry 41 (unit 2, number 2): condition 1 on unit 3, message 7.
stop
poke $((16 + 20 * 41)) 3
poke $((16 + 20 * 41 + 1)) 7
start_daemon
if grep -q "NRV.CMB" /board/log/nrv_main.out; then fail "a good file was reported: $(cat /board/log/nrv_main.out)"; fi
expect_eq "$(nrvseg get 'combinations[41]' u8)" 3 "unit of the edited condition"
expect_eq "$(nrvseg get 'combinations[41]+1' u8)" 7 "number of the edited condition"

# The old layout: 160 entries of 8 bytes behind the header.
stop
python3 - "$file" <<'PY'
import struct, sys
body = bytearray(1280)
body[8 * 5:8 * 5 + 8] = bytes([1, 2, 5, 10, 3, 4, 1, 1])
open(sys.argv[1], "wb").write(struct.pack("<4I", 0x20010507, 1, 0x12348765, 8) + body)
PY
start_daemon
grep -qF "'NRV.CMB' Updated" /board/log/nrv_main.out || fail "no Updated line: $(cat /board/log/nrv_main.out)"
expect_eq "$(stat -c %s "$file")" 5056 "size of the converted file"
expect_eq "$(od -An -tx4 -N8 "$file" | tr -s ' ')" " 20080508 00000260" "header of the converted file"
expect_eq "$(nrvseg get 'combinations[5]+3' u8)" 10 "condition 2 of the old entry"
expect_eq "$(nrvseg get 'combinations[5]+15' u8)" 1 "output action of the old entry"
expect_eq "$(nrvseg get 'combinations[5]+9' u8)" 4 "condition 4 keeps its default"
cmp -s "$file" /home/nrv/download/nrv.cmb || fail "download copy differs after the conversion"

stop
echo "105-nrv-main-combinations: ok"
