#!/bin/bash
# Four standard units on the four lines: unitbus identifies each, reads its
# values and outputs into its bus image and answers the daemon's fetch with 2.
set -eu
. "$(dirname "$0")/249-unitbus-lib.sh"

start_units four-standard.scn
start_unitbus

# What four-standard.scn gives each unit: type, version, serial, name, values
# ("-" for a scripted one), outputs (value/second value). The status is checked
# by each fetch: 20 s after its last command a line is identified afresh, and
# a slow host may get there while these checks run.
check_unit() {
  local u=$1 type=$2 version=$3 serial=$4 name=$5 values=$6 outputs=$7
  expect_eq "$(bus $u 1 u8)" "$type" "unit $u type"
  expect_eq "$(bus $u 2 u8)" "$version" "unit $u version"
  expect_eq "$(bus $u 16 i32)" "$serial" "unit $u serial"
  expect_eq "$(bus $u 3 text11)" "$name" "unit $u name"
  expect_eq "$(bus $u 848 u8)" 7 "unit $u received parts"
  local i=0 v
  for v in $values; do
    [ "$v" = - ] || expect_eq "$(bus $u $((84 + 4 * i)) i32)" "$v" "unit $u value $i"
    i=$((i + 1))
  done
  expect_eq "$(bus $u 21 u8)" "$i" "unit $u value count"
  i=0
  for v in $outputs; do
    expect_eq "$(bus $u $((488 + 4 * i)) i32)" "${v%/*}" "unit $u output $i"
    expect_eq "$(bus $u $((648 + 4 * i)) i32)" "${v#*/}" "unit $u second output value $i"
    i=$((i + 1))
  done
  expect_eq "$(bus $u 444 u8)" "$i" "unit $u output count"
}

for u in 1 2 3 4; do fetch $u; done
check_unit 1 2 33 4711 "IO-Rack1  " "22 45 0 -12" "0/0 300/5"
check_unit 2 3 21 5120 "Access-2  " "1 -" "0/0 1/0"
check_unit 3 4 48 777 "Climate-3 " "- 400 1013" "1/0"
check_unit 4 5 18 65535 "Fan-4     " "300 1450 1500" "50/0 75/0"
# The scripted values are within their scripts.
case "$(bus 2 88 i32)" in 0|1) ;; *) fail "unit 2 value 1: $(bus 2 88 i32)" ;; esac
case "$(bus 3 84 i32)" in 220|240|260) ;; *) fail "unit 3 value 0: $(bus 3 84 i32)" ;; esac
# Sensor and output codes through the code tables: 0x11 temperature is 4, 0x31 is 10, 0xC1 is 7.
expect_eq "$(bus 1 22 u8)" 4 "unit 1 sensor type 0"
expect_eq "$(bus 1 24 u8)" 10 "unit 1 sensor type 2"
expect_eq "$(bus 1 445 u8)" 7 "unit 1 output type 0"

# Each line was polled as the engine does at first contact: module request, then L, V, P.
expect_eq "$(requests 1 | head -4 | tr '\n' ' ')" "I0148 L4C V56 P50 " "first requests of unit 1"

# A changed value shows with the next fetch after the daemon's idle.
units 1 value 1 380
idle 1
fetch 1
expect_eq "$(bus 1 84 i32)" 380 "unit 1 value 0 after the change"
expect_eq "$(requests 1 | tail -2 | tr '\n' ' ')" "V56 P50 " "a fetch of an identified unit"
echo "200-unitbus-four-units: ok"
