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
offset() { echo $(($(cat $FAKE_CLOCK))); }
fake_now() { echo $((EPOCHSECONDS + $(offset))); }

# The administrator signed in 600 s ago.
nrvseg set admin_session+8 i32 $(($(fake_now) - 600)) >/dev/null
nrvseg set admin_session+4 u32 4242 >/dev/null
nrvseg set admin_session u8 1 >/dev/null
last_access() { nrvseg get admin_session+8 i32; }
# Judged by the daemon's records, not by the test's pace: the session's last
# access moves by exactly the steps of nrv_main's clock (its offset from the
# real one), so the time left runs down with the real clock alone.
first_access=$(last_access)
first_offset=$(offset)
kept() { [ $(($(last_access) - first_access)) = $(($(offset) - first_offset)) ]; }
report() {
  local a o
  a=$(last_access) o=$(offset)
  echo "the last access moved $((a - first_access)) s, the clock $((o - first_offset)) s;" \
    "$((timeout - (EPOCHSECONDS + o - a))) s left"
}
# settled: until the ageing that takes a step has moved the session.
settled() {
  local end=$((SECONDS + $(hang_limit 15)))
  until kept; do [ $SECONDS -lt "$end" ] || return 1; sleep 0.1; done
}
# aged: waits for one more ageing of the sessions: it takes a last access
# lying further ahead of its clock than a few seconds as now.
not_ahead() { [ "$(nrvseg get 'sessions[15]+8' i32)" != "$1" ]; }
aged() {
  local ahead=$(($(fake_now) + 100000))
  nrvseg set 'sessions[15]+8' i32 $ahead >/dev/null
  wait_for "no ageing of the sessions" 15 not_ahead $ahead
}

for step in -3600 -28800 28800; do
  clock=$(cat $FAKE_CLOCK)
  target=$(($(fake_now) + step))
  nrvseg set 'client_slots[3]+2' text11 "$(TZ=$tz date -d "@$target" +%d.%m.%Y)" >/dev/null
  nrvseg set 'client_slots[3]+13' text9 "$(TZ=$tz date -d "@$target" +%H:%M:%S)" >/dev/null
  nrvseg set 'client_slots[3]+22' u8 3 >/dev/null
  wait_for "the clock was not set ($step s)" 15 bash -c "[ \"\$(cat $FAKE_CLOCK)\" != '$clock' ]"
  # nrv_main set the time asked for (the clock moves less by the time the
  # request took, which the session follows all the same).
  stamp=$(TZ=$tz date -d "@$target" +%m%d%H%M%Y.%S)
  grep -qxF "date $stamp" /board/log/calls || fail "no 'date $stamp' for a step of $step s: $(grep '^date [0-9]' /board/log/calls)"
  # The sessions are aged every 15 passes; the step reaches them there.
  settled || fail "after $step s: $(report)"
  aged
  aged
  kept || fail "after $step s and a few ageings: $(report)"
  field_is admin_session u8 1 || fail "the step of $step s ended the session"
done

# Forward 8 h by another program: nrv_main is told of no step.
echo "+$(($(cat $FAKE_CLOCK) + 28800))" | sed 's/^+-/-/' > $FAKE_CLOCK
settled || fail "after the outside step: $(report)"
aged
aged
field_is admin_session u8 1 || fail "the outside step ended the session"
kept || fail "after the outside step and a few ageings: $(report)"
echo "112-clock-step-sessions: ok"
