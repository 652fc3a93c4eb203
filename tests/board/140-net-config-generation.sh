#!/bin/bash
# A NET.CFG of the April 2007 layout is converted only on hardware of the
# first generation; the second generation never wrote it and refuses it as
# "Incompatible" from the first load on, with the defaults in its place.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

# generation, status line, address, HTTP port, whether the steps ran
check() {
  local generation=$1 status=$2 address=$3 port=$4 steps=$5
  old_net_cfg 20070403 1164
  start_daemon "$generation"
  local out
  out=$(tr -d '\r' < /board/log/nrv_main.out)
  grep -qxF 'NET.CFG Date_Code:20070403' <<<"$out" || fail "gen $generation: no date line: $out"
  grep -qxF "'NET.CFG' $status" <<<"$out" || fail "gen $generation: no line '$status': $out"
  if [ "$steps" = yes ]; then
    grep -qxF 'Netdata_Update(4)' <<<"$out" || fail "gen $generation: not converted: $out"
  else
    ! grep -q 'Netdata_Update' <<<"$out" || fail "gen $generation: converted: $out"
  fi
  expect_eq "$(nrvseg get system_state+308 u8)" "$generation" "generation"
  expect_eq "$(nrvseg get 'net_config+304' text16)" "$address" "gen $generation: address"
  expect_eq "$(nrvseg get 'net_config+496' i32)" "$port" "gen $generation: HTTP port"
  # Rewritten in the current layout either way.
  expect_eq "$(od -An -tx4 -N8 /home/hb2/NET.CFG | tr -s ' ')" " 20080211 00000005" "gen $generation: header"
  kill -TERM "$daemon_pid"
  stop_daemon
  expect_eq "$daemon_status" 0 "gen $generation: exit status"
}

check 2 Incompatible 192.168.0.190 80 no
check 1 Updated 10.7.7.70 8080 yes
echo "140-net-config-generation: ok"
