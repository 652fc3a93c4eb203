#!/bin/bash
# The liquid-cooling, cooling and wireless families on their lines: each is
# identified and fetched; the liquid-cooling output job goes out as O, then Y;
# the cooling unit's two devices are walked; a 32-sensor base's settings
# request written into its table goes out as W S and is cleared by "w s".
set -eu
. "$(dirname "$0")/249-unitbus-lib.sh"

start_units cooling-wireless.scn
start_unitbus

# fetch_until UNIT OFFSET TYPE VALUE: fetches until the bus image holds VALUE.
fetch_until() {
  for _ in $(seq 60); do
    fetch "$1"
    idle "$1"
    [ "$(bus "$1" "$2" "$3")" = "$4" ] && return 0
  done
  fail "unit $1: +$2 is $(bus "$1" "$2" "$3"), want $4"
}

# Liquid cooling: identified, values, derived values, outputs.
fetch_until 1 848 u8 7
expect_eq "$(bus 1 1 u8)" 7 "liquid-cooling type"
expect_eq "$(bus 1 21 u8)" 36 "liquid-cooling value count"
expect_eq "$(bus 1 "$((84 + 4 * 4))" i32)" 1450 "fan 1 from z"
expect_eq "$(bus 1 "$((488 + 4 * 3))" i32)" 130 "mode output read back"
# Power: heat capacity 4190 x rise 60 (tenths) x flow (raw 50 x 65 / factor 130) / 600.
expect_eq "$(bus 1 "$((84 + 4 * 1))" i32)" 10475 "value 1 derived from the flow of v"
expect_eq "$(bus 1 "$((84 + 4 * 27))" i32)" "$((0x97))" "fitted parts: three fan modules, temperatures, control module"

cmd_set 1 376 u8 2; cmd_set 1 56 i32 1
cmd_set 1 68 i32 300                                  # mode output 300
for i in $(seq 4 15); do cmd_set 1 "$((56 + 4 * i))" i32 "$((i + 20))"; done
mark_log
handshake 1 send_outputs >/dev/null || fail "output job not answered"
expect_eq "$(bus 1 0 u8)" 4 "status after the output job"
expect_eq "$(commanded_since 1 | cut -c1 | tr -d '\n')" "OY" "output job in two steps"
expect_eq "$(commanded_since 1 | head -1 | cut -c2-39)" "04D00010000D00000000D00000000+002C0000" "O payload"
idle 1
fetch_until 1 "$((488 + 4 * 12))" i32 32
expect_eq "$(bus 1 "$((488 + 4 * 3))" i32)" 300 "mode output of 300 read back"

# Cooling: both devices walked, each with its four sensors and two outputs.
fetch_until 2 848 u8 7
expect_eq "$(bus 2 1 u8)" 6 "cooling type"
expect_eq "$(bus 2 "$((84 + 4 * 2))" i32)" 45 "temperature of device 1"
expect_eq "$(bus 2 "$((22 + 2))" u8)/$(bus 2 "$((22 + 3))" u8)" 10/26 "temperature and set point of device 1"
expect_eq "$(bus 2 "$((22 + 4))" u8)" 24 "first sensor of device 2"
expect_eq "$(bus 2 "$((488 + 4 * 3))" i32)" 6 "second output of device 2"
expect_eq "$(bus 2 "$((445 + 2))" u8)/$(bus 2 "$((445 + 3))" u8)" 21/22 "set point and difference of device 2"
[ "$(requests 2 | grep -c '^I1')" -ge 1 ] || fail "device 2 never selected"

# 16-sensor base: values and the details of a sensor that wants them.
fetch_until 3 848 u8 7
expect_eq "$(bus 3 1 u8)" 11 "16-sensor type"
expect_eq "$(bus 3 84 i32)" 22 "first radio sensor"
expect_eq "$(bus 3 22 u8)" 100 "first radio sensor's type"
for _ in $(seq 30); do
  fetch 3; idle 3
  [ "$(nrvseg get 'unit_values[2]+64' i32)" != 0 ] && break
done
expect_eq "$(nrvseg get 'unit_values[2]+64' i32)" "$((0x100000))" "sensor identity from w"

# 32-sensor base: a whole cycle, then a settings request.
fetch_until 4 848 u8 7
expect_eq "$(bus 4 1 u8)" 21 "32-sensor type"
expect_eq "$(bus 4 22 u8)" 108 "cooling device sensor"
expect_eq "$(bus 4 88 i32)" 21 "second radio sensor"
nrvseg set 'wireless_sensors[3]+132' i32 200 >/dev/null
nrvseg set 'wireless_sensors[3]+4' i32 1 >/dev/null
for _ in $(seq 120); do
  fetch 4; idle 4
  [ "$(nrvseg get 'wireless_sensors[3]+4' i32)" = 0 ] && break
done
expect_eq "$(nrvseg get 'wireless_sensors[3]+4' i32)" 0 "settings request cleared by w s"
requests 4 | grep -q '^WS00A000C8' || fail "no W S for slot 0: $(requests 4 | grep '^W' | head -3)"
for _ in $(seq 80); do
  fetch 4; idle 4
  [ "$(nrvseg get 'ext_unit_data[3]+640' i32)" = 20 ] && break
done
expect_eq "$(nrvseg get 'ext_unit_data[3]+640' i32)" 20 "register 0x20 reported back"
echo "208 ok"
