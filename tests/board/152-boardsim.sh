#!/bin/bash
# The board simulator serves the board's devices for the life of the board;
# without it the devices are gone, so a program's open fails instead of
# waiting, and a new simulator starts from a released key.
set -eu
. "$(dirname "$0")/lib.sh"
boardsim() { prog boardsim "$@"; }

for dev in /dev/alarm /dev/buzzer /dev/dualled /dev/vcc24vlo /dev/i2c /dev/sw_rs485 /dev/log; do
  [ -e "$dev" ] || fail "$dev missing"
done
boardsim key press
expect_eq "$(boardsim read panel)" 0x08 "panel byte after a key press"

! boardsim start 2>/dev/null || fail "a second simulator started in the same board"
boardsim stop
[ ! -e /dev/alarm ] || fail "/dev/alarm left behind without the simulator"
! timeout 5 cat /dev/vcc24vlo 2>/dev/null || fail "an input opened without the simulator"
boardsim start
expect_eq "$(boardsim read panel)" 0x00 "panel byte of a new simulator"
boardsim undervoltage 1
expect_eq "$(boardsim read undervoltage)" 1 "undervoltage input"
echo "152-boardsim: ok"
