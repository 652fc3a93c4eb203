#!/bin/bash
# A code entered at an access unit's reader opens its locked door: the
# factory code range grants it, the lock output is switched open at the
# unit, the buzzer sounds the long tone and the access message shows the code
# as the reason, and "code" where a user number would stand: never its digits.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

start_monitoring access-door.scn
set_up_unit1
# Codes and open buttons may open the door (its lock is output 0).
nrvseg set 'unit_config[0]+4512' i32 1 >/dev/null
nrvseg set 'unit_config[0]+4672' i32 3 >/dev/null
nrvseg set 'unit_config[0]+0' u8 1 >/dev/null
wait_for "door 1 not locked: door message $(nrvseg get 'unit_status[0]+3761' u8)" 60 \
  field_is 'unit_status[0]+3761' u8 13
grep -q ' rx O' /board/log/unitsim || fail "no lock command: $(requests 1 | tail -5)"

units 1 value 7 5807
wait_for "access message not 15 (code): $(nrvseg get 'unit_status[0]+3762' u8)" 30 \
  field_is 'unit_status[0]+3762' u8 15
units 1 value 7 0
# The access message tells no code: one without a user number shows as
# "code" in the history, and no digit of it reaches its exports or syslog.
told() { grep -q ' (code) ' /home/nrv/download/alarm.history; }
wait_for "no access message in the history: $(tail -2 /home/nrv/download/alarm.history)" 30 told
! grep -l 5807 /home/nrv/download/alarm.history /home/nrv/download/alarm.csv /board/log/syslog 2>/dev/null ||
  fail "the code stands in a record"
long_tone() { boardsim read buzzer | grep -q 'length 1000 '; }
wait_for "no long tone: $(boardsim read buzzer)" 10 long_tone
# The unlock command (2 for this kind: switch value 1) reaches the unit
# within the door's open time, before the lock that follows it.
unlock_sent() { grep -q ' rx O01D0001' /board/log/unitsim; }
wait_for "no unlock at the unit" 10 unlock_sent
echo "310-door-code: ok"
