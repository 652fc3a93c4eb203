#!/bin/bash
# The board devices that unitbus drives: the RS-485 switch bit of each line is
# set while the line is unidentified and cleared once a standard unit is
# identified; the line LEDs follow the daemon's unit states.
set -eu
. "$(dirname "$0")/../board/lib.sh"

scenarios=$(cd "$(dirname "$0")/../../sim/scenarios" && pwd)
pids=
trap 'kill $pids 2>/dev/null; wait 2>/dev/null; true' EXIT
nrvseg create >/dev/null
${NRV_EMULATOR:-} "$NRV_BIN/unitsim" "$scenarios/four-standard.scn" >/dev/null &
pids="$pids $!"
for _ in $(seq 200); do [ -S /var/run/unitsim.ctl ] && break; sleep 0.02; done
${NRV_EMULATOR:-} "$NRV_BIN/unitbus" >/board/log/unitbus.out 2>&1 &
pids="$pids $!"
nrvseg wait 'client_slots[1]+28' u32 "$!" 10 >/dev/null || fail "unitbus did not start"

units() { prog unitsim set "$@"; }
handshake() { prog handshake "$@"; }
fetch() { handshake "$1" fetch >/dev/null || fail "fetch of unit $1 not answered"; }
bus() { nrvseg get "bus_status[$(($1 - 1))]+$2" "$3"; }

boardsim() { prog boardsim "$@"; }
# wait_for CMD VALUE: until the command prints the value (5 s at most).
wait_for() {
  local want=$1; shift
  for _ in $(seq 250); do [ "$("$@")" = "$want" ] && return 0; sleep 0.02; done
  fail "$*: got '$("$@")', want '$want'"
}

# At start every line is switched to the module bus.
wait_for 0x0F00 boardsim read rs485

for u in 1 2 3 4; do fetch $u; done
wait_for 0x0000 boardsim read rs485

# Unit 2 (second line, bit 0x0800) is lost: back to unidentified.
handshake 2 idle >/dev/null || fail "idle of unit 2 not answered"
units 2 silent on
handshake 2 fetch >/dev/null 2>&1 || true
expect_eq "$(bus 2 1 u8)" 0 "unit 2 type after loss"
wait_for 0x0800 boardsim read rs485

# LEDs: unit state 6 (changed) blinks both colours of its line in the second
# half of the blink period; line 0's colours are swapped on the board.
nrvseg set 'unit_status[0]+12' u8 6 >/dev/null
wait_for 0xC0 boardsim read lines
wait_for 0x00 boardsim read lines
# State 2 (fault) blinks the first colour only: 0x20 on line 1.
nrvseg set 'unit_status[0]+12' u8 0 >/dev/null
nrvseg set 'unit_status[1]+12' u8 2 >/dev/null
wait_for 0x20 boardsim read lines
wait_for 0x00 boardsim read lines
if grep -q "failed\|Error" /board/log/unitbus.out; then fail "device errors: $(cat /board/log/unitbus.out)"; fi
echo "busd-switch-and-leds: ok"
