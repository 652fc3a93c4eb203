#!/bin/bash
# A climate unit goes into alarm and back: the active alarm list in the
# segment, the alarm history, its three exports and the board's syslog
# receiver show it. nrv_main stopped by SIGTERM and started again keeps the
# event log and the history; the active list starts empty and is rebuilt, so
# the alarm that still holds comes back with a new history entry. The unit
# reports a name with control and escape bytes: they arrive as blanks.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

rss=/tmpfs/tmp/rss_nrv.xml
csv=/home/nrv/download/alarm.csv
history=/home/nrv/download/alarm.history
events=/home/nrv/download/event.log
syslog=/board/log/syslog

count() { nrvseg get alarm_list+21200 u8; }
history_index() { nrvseg get alarm_history+31800 u8; }
# newest FIELD-OFFSET TYPE: a field of the newest history entry of the
# climate unit's message 0 (its other messages come and go beside it).
newest() {
  local i n
  i=$(history_index)
  for n in $(seq 20); do
    i=$(((i + 149) % 150))
    if [ "$(nrvseg get "alarm_history[$i]+4" u8)" = 0 ] && [ "$(nrvseg get "alarm_history[$i]+5" u8)" = 0 ] &&
      [ "$(nrvseg get "alarm_history[$i]+0" u32)" != 0 ]; then
      nrvseg get "alarm_history[$i]+$1" "$2"
      return
    fi
  done
  echo none
}
lines() { grep -acF -- "$2" "$1" || true; }
has_line() { grep -aqF -- "$2" "$1" 2>/dev/null; }
# log_lines PRIORITY TEXT: NRV_Log lines of the board's syslog with both.
log_lines() { grep -aF -- "$1" "$syslog" | grep -aF "NRV_Log: " | grep -acF -- "$2" || true; }
log_more() { [ "$(log_lines "$1" "$2")" -gt "$3" ]; }

hostile=/tmp/climate-hostile-name.scn
sed 's/^name .*/name \\x01%n%s\\x1b[2J/' "$scenarios/climate-alarm.scn" >"$hostile"
start_monitoring "$hostile"
set_up_unit1
# The unit's own name, blank-padded as the bus reports it.
name=$(nrvseg get 'unit_status[0]+0' text11)
expect_eq "$name" " %n%s [2J " "unit name with its control bytes blanked"
entry="$name[01|01], "
high=$(nrvseg get 'unit_config[0]+1332' i32)
hot=$((high / 4 + 5))
cool=$(nrvseg get 'unit_config[0]+1572' i32)
cool=$((cool / 4 + 5))
units 1 value 1 "$cool"
wait_for "temperature not ok after the start-up grace" 60 field_is 'unit_status[0]+3761' u8 4
expect_eq "$(count)" 0 "alarms while ok"
# A text another program leaves for the event log.
nrvseg set 'client_slots[3]+181' text200 "Scenario marker" >/dev/null

# -- into alarm: listed, recorded, exported and sent to syslog
units 1 value 1 "$hot"
wait_for "no alarm listed: $(count)" 30 field_is alarm_list+21200 u8 1
expect_eq "$(nrvseg get 'alarm_list[0]+4' u8)/$(nrvseg get 'alarm_list[0]+5' u8)" 0/0 "source/index"
expect_eq "$(nrvseg get 'alarm_list[0]+6' u8)" 8 "listed status"
expect_eq "$(nrvseg get 'alarm_list[0]+8' u8)" 3 "listed severity"
expect_eq "$(nrvseg get alarm_list+21208 u8)" 3 "highest severity"
text=$(nrvseg get 'alarm_list[0]+9' text203)
case "$text" in "$entry"*": High ("*) ;; *) fail "list text '$text'" ;; esac
expect_eq "$(newest 9 u8)" 1 "history kind of the alarm"
expect_eq "$(newest 10 text202)" "$text" "history text"
has_line "$history" "[Alarm] $text" || fail "alarm.history: $(cat "$history")"
has_line "$csv" ",$name,1," || fail "alarm.csv: $(cat "$csv")"
grep -aF ",$name,1,Temperature,1," "$csv" | head -1 | grep -aq ',High,8,Alarm$' || fail "alarm.csv newest: $(cat "$csv")"
has_line "$rss" " : High</title>" || fail "RSS: $(cat "$rss")"
has_line "$rss" "<description>Name of the Unit@Location of the Unit, 01 Warnings/Alarms</description>" || fail "RSS count: $(cat "$rss")"
xmllint --noout "$rss" || fail "RSS not well-formed"
# local0 (the network record is still empty) and critical: 16 * 8 + 2.
wait_for "no NRV_Log line: $(cat $syslog)" 15 log_more "<130>" "$text" 0
for f in "$history" "$csv" "$syslog"; do
  ! grep -aq $'[\x01\x1b]' "$f" || fail "control byte of the unit's name in $f"
done

# -- and back: the entry goes, the history records it
ok_lines=$(log_lines "<134>" "$entry")
units 1 value 1 "$cool"
wait_for "alarm not removed" 30 field_is alarm_list+21200 u8 0
expect_eq "$(nrvseg get alarm_list+21208 u8)" 1 "highest severity when none"
expect_eq "$(newest 9 u8)" 2 "history kind of the return"
case "$(newest 10 text202)" in "$entry"*": OK ("*) ;; *) fail "return text '$(newest 10 text202)'" ;; esac
has_line "$rss" "<title>no active Alarm</title>" || fail "RSS after the return: $(cat "$rss")"
wait_for "no info line of the return: $(cat $syslog)" 15 log_more "<134>" "$entry" "$ok_lines"
wait_for "client text not in the event log" 10 has_line "$events" "[Info] Scenario marker"
# Every word a user reads has its text: unit name, message name, state and
# severity (the network settings' address and name are still empty here).
empty=$(awk -F, 'NR > 1 && ($5 == "" || $7 == "" || $9 == "" || $11 == "")' "$csv")
[ -z "$empty" ] || fail "alarm.csv lines with empty words: $empty"

# -- into alarm again, then nrv_main stopped with the alarm standing
units 1 value 1 "$hot"
wait_for "second alarm not listed" 30 field_is alarm_list+21200 u8 1
expect_eq "$(lines "$history" "[Alarm] $entry")" 2 "alarms in alarm.history"
before_index=$(history_index)
before_text=$(newest 10 text202)
before_events=$(nrvseg get event_log+31200 u8)
kill "$unitbus_pid"
wait "$unitbus_pid" 2>/dev/null || true
unitbus_pid=
kill -TERM "$daemon_pid"
wait "$daemon_pid" || fail "nrv_main ended with status $?"
daemon_pid=
test -s /home/hb2/EVENT.LOGS || fail "EVENT.LOGS not saved at the end"
test -s /home/hb2/ALARM.HISTORY || fail "ALARM.HISTORY not saved at the end"

# -- started again: both rings as they were, the active list empty
start_nrv_main
expect_eq "$(count)" 0 "active alarms after the start"
expect_eq "$(history_index)" "$before_index" "history position after the start"
expect_eq "$(newest 10 text202)" "$before_text" "newest history entry after the start"
expect_eq "$(nrvseg get event_log+31200 u8)" "$before_events" "event position after the start"
expect_eq "$(lines "$events" "Alarm history cleared")" 1 "history clearings in event.log"
has_line "$events" "[Info] Scenario marker" || fail "event.log after the start: $(cat $events)"

# NRV.CFG knows the unit: it is back without a set-up, and its alarm, which
# still holds, comes back.
nrvseg set general_settings+2 u8 1 >/dev/null
nrvseg set general_settings+3 u8 1 >/dev/null
nrvseg set general_settings+4 u8 1 >/dev/null
start_unitbus
wait_for "unit 1 not back in its ordinary state: $(nrvseg get 'unit_status[0]+12' u8)" 60 \
  field_is 'unit_status[0]+12' u8 1
wait_for "standing alarm not listed again" 60 field_is alarm_list+21200 u8 1
case "$(nrvseg get 'alarm_list[0]+9' text203)" in "$entry"*": High ("*) ;; *) fail "rebuilt entry" ;; esac
expect_eq "$(newest 9 u8)" 1 "history kind of the rebuilt alarm"
expect_eq "$(lines "$history" "[Alarm] $entry")" 3 "alarms in alarm.history after the restart"
echo "302-alarm-reporting: ok"
