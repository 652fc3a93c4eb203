#!/bin/bash
# A NET.CFG of the 2004 layout (504 body bytes) is converted on start-up: its
# address is kept, the later fields get their defaults, and the file is
# rewritten in the current layout.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

cd /home/hb2
old_net_cfg 20041029 504
start_daemon
out=$(tr -d '\r' < /board/log/nrv_main.out)
for line in 'NET.CFG Date_Code:20041029' 'Update NET.CFG' 'Netdata_Update(1)' 'Netdata_Update(4)' "'NET.CFG' Updated"; do
  grep -qxF "$line" <<<"$out" || fail "no line '$line': $out"
done
expect_eq "$(stat -c %s NET.CFG)" 1216 "NET.CFG size"
expect_eq "$(od -An -tx4 -N8 NET.CFG | tr -s ' ')" " 20080211 00000005" "header"
expect_eq "$(nrvseg get 'net_config+304' text16)" 10.7.7.70 "address kept"
expect_eq "$(nrvseg get 'net_config+496' i32)" 8080 "HTTP port kept"
expect_eq "$(nrvseg get 'net_config+504' i32)" 443 "HTTPS port from step 1"
expect_eq "$(nrvseg get 'net_config+830' text21)" vek_tumbal "v3 password from step 2"
grep -qx '0101:10.7.7.70' /home/nrv/download/net.cfg || fail "export"
echo "121-net-config-old-layout: ok"
