#!/bin/bash
# The first start writes the door codes and web users from the factory
# defaults and publishes them; a second start takes the files as they are
# and writes nothing. Without the factory-defaults file no password is set.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

quit_daemon() {
  nrvseg set system_state+1 u8 1
  stop_daemon
}

start_daemon
grep -q "'NRV.ACC' Missing" /board/log/nrv_main.out || fail "no NRV.ACC line: $(cat /board/log/nrv_main.out)"
grep -q "'NRV.PWD' Missing" /board/log/nrv_main.out || fail "no NRV.PWD line: $(cat /board/log/nrv_main.out)"
expect_eq "$(stat -c %s /home/hb2/NRV.ACC)" 720 "size of NRV.ACC"
expect_eq "$(stat -c %s /home/hb2/NRV.PWD)" 1568 "size of NRV.PWD"
expect_eq "$(nrvseg get 'access_table+88' text10)" "5806-5808" "unit 1 door 2 code 1 in the segment"
expect_eq "$(nrvseg get 'access_table+80' u8)" 3 "its mode"
expect_eq "$(nrvseg get 'user_table+1' text21)" "admin" "administrator in the segment"
expect_eq "$(nrvseg get 'user_table+22' text8)" "Wz6pLd2h" "administrator's salt"
expect_eq "$(nrvseg get 'user_table+48' text21)" "nrv" "user 1"
expect_eq "$(nrvseg get 'user_table+720' u32)" 4294967295 "user 1's unit rights"
# No code list: the factory codes open the doors; said once, without them.
grep -q "the factory door codes are in force" /board/log/nrv_main.out || fail "no factory codes line"
grep -q "5806" /board/log/nrv_main.out && fail "a code on the console: $(cat /board/log/nrv_main.out)"
quit_daemon
sums=$(md5sum /home/hb2/NRV.ACC /home/hb2/NRV.PWD)
inodes=$(stat -c %i /home/hb2/NRV.ACC /home/hb2/NRV.PWD)

start_daemon
grep -q "NRV\.\(ACC\|PWD\)" /board/log/nrv_main.out && fail "second start reported: $(cat /board/log/nrv_main.out)"
expect_eq "$(md5sum /home/hb2/NRV.ACC /home/hb2/NRV.PWD)" "$sums" "files after the second start"
expect_eq "$(stat -c %i /home/hb2/NRV.ACC /home/hb2/NRV.PWD)" "$inodes" "files not rewritten"
quit_daemon

# Files already there need no factory defaults: nothing is reported.
mv /home/hb2/factory.defaults /home/hb2/factory.saved
start_daemon
grep -qi "factory" /board/log/nrv_main.out && fail "factory defaults read for good files: $(cat /board/log/nrv_main.out)"
expect_eq "$(nrvseg get 'user_table+22' text8)" "Wz6pLd2h" "administrator's salt from the file"
quit_daemon

rm /home/hb2/NRV.ACC /home/hb2/NRV.PWD
start_daemon
grep -q "'/home/hb2/factory.defaults' Missing" /board/log/nrv_main.out ||
  fail "no line for the missing factory defaults: $(cat /board/log/nrv_main.out)"
expect_eq "$(nrvseg get 'user_table+22' hex20)" "$(printf '00 %.0s' $(seq 19))00" "administrator's salt and hash unset"
expect_eq "$(nrvseg get 'access_table+0' text10)" "" "door code unset"
quit_daemon
echo "106-nrv-main-access-users: ok"
