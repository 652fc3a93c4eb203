#!/bin/bash
# Weekly schedules switch at midnight: nrv_main starts on a Sunday at 23:00;
# once its Sunday schedule is on, its clock is set to 23:59:50 and runs over
# midnight: the Sunday schedule goes off and a Monday schedule on, and the
# date text turns. (An hour before midnight, a slow start-up on a busy host
# cannot run past it.)
set -eu
. "$(dirname "$0")/139-clock-lib.sh"

midnight=1797206400   # Monday 14.12.2026 00:00:00 UTC
start_nrv_main_at $((midnight - 3600))
# schedule K: day selector, start, end, on, action 20 (combinations only)
schedule() {
  nrvseg set "general_settings+$((212 + $1))" u8 "$2" >/dev/null
  nrvseg set "general_settings+$((220 + 6 * $1))" text6 "$3" >/dev/null
  nrvseg set "general_settings+$((268 + 6 * $1))" text6 "$4" >/dev/null
  nrvseg set "general_settings+$((324 + $1))" u8 20 >/dev/null
  nrvseg set "general_settings+$((316 + $1))" u8 1 >/dev/null
}
schedule 0 1 00:00 24:00   # Monday
schedule 1 0 00:00 24:00   # Sunday
wait_for "Sunday schedule not on" 10 field_is system_state+147 u8 1
expect_eq "$(nrvseg get system_state+146 u8)" 0 "Monday schedule before midnight"
expect_eq "$(nrvseg get system_state+126 text11)" 13.12.2026 "date text before midnight"
set_nrv_main_clock $((midnight - 10))
wait_for "Monday schedule not on after midnight: $(nrvseg get system_state+137 text9)" 60 field_is system_state+146 u8 1
expect_eq "$(nrvseg get system_state+147 u8)" 0 "Sunday schedule after midnight"
expect_eq "$(nrvseg get system_state+126 text11)" 14.12.2026 "date text after midnight"
echo "132-schedule-midnight: ok"
