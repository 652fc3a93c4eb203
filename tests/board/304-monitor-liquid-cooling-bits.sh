#!/bin/bash
# The four families under nrv_main: each unit is detected with its type. A
# fan bit that the liquid-cooling unit sets shows as an alarm item of its own
# in the active list, the history and syslog, and leaves the list when the
# unit clears it.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

syslog=/board/log/syslog
start_monitoring cooling-wireless.scn
set_up_unit1
types() { for u in 0 1 2 3; do nrvseg get "unit_config[$u]+9" u8; done | tr '\n' ' '; }
# Units that came after the first re-detection are set up by another one.
all_types() { [ "$(types)" = "7 6 11 21 " ]; }
for _ in $(seq 8); do
  all_types && break
  nrvseg set 'client_slots[3]+0' u8 1 >/dev/null
  for _ in $(seq 20); do all_types && break; sleep 0.5; done
done
expect_eq "$(types)" "7 6 11 21 " "configured unit types"

# item_entry ITEM: the active entry of unit 1, message 3 (index 2), for the bit.
item_entry() {
  local i n
  n=$(nrvseg get alarm_list+21200 u8)
  for ((i = 0; i < n; i++)); do
    if [ "$(nrvseg get "alarm_list[$i]+4" u8)/$(nrvseg get "alarm_list[$i]+5" u8)/$(nrvseg get "alarm_list[$i]+7" u8)" = "0/2/$1" ]; then
      echo "$i"
      return 0
    fi
  done
  return 1
}
item_listed() { item_entry "$1" >/dev/null; }
item_gone() { ! item_listed "$1"; }

units 1 value 3 8                       # fan 4
wait_for "fan 4 not listed: $(nrvseg get alarm_list+21200 u8) entries" 60 item_listed 3
text=$(nrvseg get "alarm_list[$(item_entry 3)]+9" text203)
expect_eq "$text" "Liquid-1  [01|03], Fan 4: Warning (1450 1/min)" "list text"
wait_for "no NRV_Log line for the fan: $(tail -3 $syslog)" 10 grep -aqF "NRV_Log: $text" "$syslog"
item_listed 0 && fail "fan 1 listed without its bit"

units 1 value 3 0
wait_for "fan 4 still listed" 60 item_gone 3
history=/home/nrv/download/alarm.history
grep -aqF "$text" "$history" || fail "alarm.history: $(tail -3 "$history")"
echo "304-monitor-liquid-cooling-bits: ok"
