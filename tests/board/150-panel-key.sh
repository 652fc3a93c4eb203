#!/bin/bash
# The front panel with the daemon running: pressing and releasing the key
# sounds the key beep each time, an undervoltage is reported once while it
# lasts, and SIGTERM still ends the daemon with status 0.
set -eu
. "$(dirname "$0")/lib.sh"
boardsim() { prog boardsim "$@"; }

# Waits until the simulator's buzzer reads as given.
wait_buzzer() {
  for _ in $(seq "$(hang_limit 300)"); do
    [ "$(boardsim read buzzer)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "buzzer: got '$(boardsim read buzzer)', want '$1'"
}

# The supply units stay off the bus: a found one would drive the buzzer.
boardsim supply 1 absent
boardsim supply 2 absent
out=/tmp/nrv_main.out
cd /home/hb2
${NRV_EMULATOR:-} "$NRV_BIN/nrv_main" > "$out" 2>&1 &
daemon=$!
trap 'kill $daemon 2>/dev/null || true' EXIT
for _ in $(seq "$(hang_limit 300)"); do
  [ "$(nrvseg get 'client_slots[0]+28' u32 2>/dev/null)" = "$daemon" ] && break
  sleep 0.1
done
[ "$(nrvseg get 'client_slots[0]+28' u32)" = "$daemon" ] || fail "nrv_main did not start"
# The start-up's last step starts the ping script; a key pressed before the
# panel is open would be a change nobody sees.
for _ in $(seq "$(hang_limit 600)"); do grep -q '^ping\.sh' /board/log/calls && break; sleep 0.1; done
grep -q '^ping\.sh' /board/log/calls || fail "nrv_main did not finish its start-up"

boardsim key press
wait_buzzer "tone 512 length 50 mode once sounds 1"
boardsim key release
wait_buzzer "tone 512 length 50 mode once sounds 2"

boardsim undervoltage 1
sleep 0.5
boardsim undervoltage 1
sleep 0.5

kill -TERM "$daemon"
status=0
wait "$daemon" || status=$?
trap - EXIT
expect_eq "$status" 0 "exit status after SIGTERM"
tr -d '\r' < "$out" | grep -q '^VCC status = OK' || fail "no VCC status line"
expect_eq "$(grep -c 'VCC undervoltage detected' "$out")" 1 "undervoltage reports"
echo "150-panel-key: ok"
