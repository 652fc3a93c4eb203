#!/bin/bash
# A clock set through a client slot's request moves the open sessions with
# it: the administrator's session has the same time left after the clock went
# back 1 h, back 8 h and forward 8 h, and no step ends it. So does a step that
# another program makes (an operator's date on the console).
set -eu
. "$(dirname "$0")/139-clock-lib.sh"

# 15 January 2026, 12:00 UTC: no summer time in the board's zone.
start_nrv_main_at 1768478400
wait_for "no TZ text" 10 field_is system_state+307 u8 1
tz=$(nrvseg get system_state+257 text50)
timeout=$(nrvseg get user_table+44 i32)
[ "$timeout" -gt 900 ] || fail "administrator time-out $timeout"

# nrv_main's wall clock: the real one plus the offset the date stand-in keeps.
fake_now() { echo $((EPOCHSECONDS + $(cat $FAKE_CLOCK))); }

# The administrator signed in 600 s ago.
opened=$EPOCHSECONDS
nrvseg set admin_session+8 i32 $(($(fake_now) - 600)) >/dev/null
nrvseg set admin_session+4 u32 4242 >/dev/null
nrvseg set admin_session u8 1 >/dev/null
left() { echo $((timeout - ($(fake_now) - $(nrvseg get admin_session+8 i32)))); }
want() { echo $((timeout - 600 - (EPOCHSECONDS - opened))); }
# Within 3 s: the test's reads and the daemon's step are a second or two apart.
left_kept() { local d=$(($(left) - $(want))); [ "${d#-}" -le 3 ]; }

for step in -3600 -28800 28800; do
  clock=$(cat $FAKE_CLOCK)
  target=$(($(fake_now) + step))
  nrvseg set 'client_slots[3]+2' text11 "$(TZ=$tz date -d "@$target" +%d.%m.%Y)" >/dev/null
  nrvseg set 'client_slots[3]+13' text9 "$(TZ=$tz date -d "@$target" +%H:%M:%S)" >/dev/null
  nrvseg set 'client_slots[3]+22' u8 3 >/dev/null
  wait_for "the clock was not set ($step s)" 15 bash -c "[ \"\$(cat $FAKE_CLOCK)\" != '$clock' ]"
  # Less by the seconds the request took to be carried out on a loaded machine.
  moved=$(($(cat $FAKE_CLOCK) - clock))
  [ $((moved - step)) -ge -15 ] && [ $((moved - step)) -le 15 ] || fail "the clock moved $moved s for a step of $step s"
  # The sessions are aged every 15 passes; the step reaches them there.
  wait_for "after $step s: $(left) s left, want $(want) s" 15 left_kept
  sleep 2
  left_kept || fail "after $step s and a few ageings: $(left) s left, want $(want) s"
  field_is admin_session u8 1 || fail "the step of $step s ended the session"
done

# Forward 8 h by another program: nrv_main is told of no step.
echo "+$(($(cat $FAKE_CLOCK) + 28800))" | sed 's/^+-/-/' > $FAKE_CLOCK
sleep 2
field_is admin_session u8 1 || fail "the outside step ended the session"
left_kept || fail "after the outside step: $(left) s left, want $(want) s"
echo "112-clock-step-sessions: ok"
