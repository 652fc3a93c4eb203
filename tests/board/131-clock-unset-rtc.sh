#!/bin/bash
# An RTC without a time: nrv_main starts in the epoch's first seconds, sets the
# default date 01.01.2007 (date, then the RTC written and read back) and its
# texts show it.
set -eu
. "$(dirname "$0")/139-clock-lib.sh"

start_nrv_main_at 10
grep -q 'Date/Time invalid, set to default (01.01.2007)' /board/log/nrv_main.out || fail "no default date line"
wait_for "default date not set: $(nrvseg get system_state+126 text11)" 10 field_is system_state+126 text11 01.01.2007
# The chain's last read-back may still be on its way when the texts show the date.
chain_done() {
  calls=$(grep -E '^(date|hwclock)' /board/log/calls | tr '\n' '|')
  [[ "$calls" =~ ^hwclock\ -su\|date\ 010100002007\.[0-5][0-9]\|hwclock\ -wu\|hwclock\ -su\| ]]
}
wait_for "date/hwclock chain incomplete" 20 chain_done
echo "131-clock-unset-rtc: ok"
