#!/bin/bash
# The board's two supply units with nrv_main: found at start, taken into use
# by holding the panel key 2 s, a voltage over its high limit raises its alarm
# after 5 s (list entry, status-change entry, syslog line, relay, indicator
# bytes) and goes at 245; a unit with a bad sum is lost after 5 s, one with a
# bad head is a fault, and refused indicator frames are tried 30 times.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

syslog=/board/log/syslog
ss() { nrvseg get "system_state+$1" "$2"; }
indicators() { boardsim read supply "$1" | sed 's/.*indicators \([0-9 ]*\) polls.*/\1/'; }
indicators_are() { [ "$(indicators "$1")" = "$2" ]; }
supply_state_is() { [ "$(ss $((92 + $1 - 1)) u8)" = "$2" ]; }
both_found() { supply_state_is 1 6 && supply_state_is 2 6; }
refused_is() { boardsim read supply 2 | grep -q "refused $1\$"; }

# The delays are judged by nrv_main's own pace: the times at which it read
# and wrote the units' frames (the supply log), not how fast this script ran.
supply_log=/board/log/supply
supply_mark() { supply_mark=$(wc -l < $supply_log); }
# supply_gap A B: seconds from the last supply-log line that matches the awk
# condition A to the first line after the mark that matches B ($1 seconds,
# $2 unit, $3 read or write, $4 on the bytes).
supply_gap() {
  awk -v mark="$supply_mark" "$1 { a = \$1 } NR > mark && a != \"\" && ($2) { printf \"%.3f\\n\", \$1 - a; exit }" $supply_log
}
# expect_delay GAP WHAT: a 5 s delay counted in nrv_main's 100 ms ticks: at
# least 4.8 s after its pass began, which may be a little before its read.
expect_delay() {
  awk -v g="$1" 'BEGIN { exit !(g != "" && g >= 4.6) }' || fail "$2 after ${1:-no} s, want 5 s: $(tail -8 $supply_log)"
}

start_nrv_main
# Relay plain with acknowledgement, buzzer on.
for o in 2 3 4; do nrvseg set "general_settings+$o" u8 1 >/dev/null; done

wait_for "supply units not found: $(ss 92 u8) $(ss 93 u8)" 20 both_found
wait_for "indicators of a found unit: $(indicators 1)" 10 indicators_are 1 "7 3 3 3"
expect_eq "$(nrvseg get general_settings+6 u8)" 1 "setting of a found unit"

# -- the panel key held 2 s takes both into use
boardsim key press
sleep 2.6
boardsim key release
wait_for "unit 1 not in use: $(ss 92 u8)" 10 supply_state_is 1 1
wait_for "unit 2 not in use: $(ss 93 u8)" 10 supply_state_is 2 1
expect_eq "$(nrvseg get general_settings+6 u8)/$(nrvseg get general_settings+7 u8)" 2/2 "settings in use"
expect_eq "$(nrvseg get general_settings+8 text11)" "Unit 1" "name of unit 1"
expect_eq "$(nrvseg get general_settings+37 text21)" "Voltage 1:1" "name of voltage 1"
expect_eq "$(nrvseg get general_settings+142 text21)" "Voltage 2:6" "name of voltage 6"
expect_eq "$(nrvseg get general_settings+164 i32)/$(nrvseg get general_settings+188 i32)/$(nrvseg get general_settings+548 i32)" \
  250/0/2 "limits of voltage 1"
expect_eq "$(nrvseg get general_settings+30 u8)$(nrvseg get general_settings+31 u8)$(nrvseg get general_settings+35 u8)" 111 \
  "switches set with the first unit"
wait_for "indicators in use: $(indicators 1)" 10 indicators_are 1 "1 3 3 3"
wait_for "value of voltage 1: $(ss 96 i32)" 10 field_is system_state+96 i32 240
expect_eq "$(ss 120 u8)" 4 "state of voltage 1"

# -- voltage 1 over its high limit: not before 5 s, then the whole report
changes=$(nrvseg get status_change_list+1804 u16)
supply_mark
boardsim supply 1 251 120 50
wait_for "value 251 not seen" 10 field_is system_state+96 i32 251
wait_for "voltage 1 not high: $(ss 120 u8)" 10 field_is system_state+120 u8 6
wait_for "no alarm listed" 10 field_is alarm_list+21200 u8 1
expect_eq "$(nrvseg get 'alarm_list[0]+4' u8)/$(nrvseg get 'alarm_list[0]+5' u8)/$(nrvseg get 'alarm_list[0]+6' u8)" \
  9/0/6 "source/index/status of the entry"
newest=$(nrvseg get status_change_list+1804 u16)
[ "$newest" != "$changes" ] || fail "no status-change entry"
expect_eq "$(nrvseg get "status_change_list[$newest]+4" u8)/$(nrvseg get "status_change_list[$newest]+6" u8)" 9/6 \
  "status-change source/state"
wait_for "no voltage syslog line: $(tail -3 $syslog)" 10 grep -aq 'NRV_Volt_Log.*Unit 1\[05|01\], Voltage 1:1: .*(251 V)' $syslog
wait_for "indicators in alarm: $(indicators 1)" 10 indicators_are 1 "3 1 3 3"
wait_for "relay not on: $(boardsim read relay)" 10 board_is relay on
expect_delay "$(supply_gap '$2 == 1 && $3 == "read" && $4 == 240' '$2 == 1 && $3 == "write" && $4 == 3 && $5 == 1')" \
  "alarm indicators of voltage 1 from its last read within the limits"

# -- back at 245, not at 246
boardsim supply 1 246 120 50
wait_for "value 246 not seen" 10 field_is system_state+96 i32 246
sleep 2
expect_eq "$(ss 120 u8)" 6 "246 is still high"
boardsim supply 1 245 120 50
wait_for "voltage 1 not back at 245: $(ss 120 u8)" 10 field_is system_state+120 u8 4
wait_for "alarm not gone" 10 field_is alarm_list+21200 u8 0
wait_for "relay not off: $(boardsim read relay)" 10 board_is relay off
wait_for "indicators back: $(indicators 1)" 10 indicators_are 1 "1 3 3 3"

# -- unit 2 with a bad sum: lost after 5 s, values 0, state 7
supply_mark
boardsim supply 2 badsum
wait_for "unit 2 not lost: $(ss 93 u8)" 10 supply_state_is 2 5
expect_eq "$(ss 123 u8)/$(ss 124 u8)/$(ss 125 u8)" 7/7/7 "voltage states of the lost unit"
expect_eq "$(ss 108 i32)/$(ss 112 i32)/$(ss 116 i32)" 0/0/0 "values of the lost unit"
wait_for "indicators of the lost unit: $(indicators 2)" 10 indicators_are 2 "7 0 0 0"
expect_delay "$(supply_gap '$2 == 2 && $3 == "read" && !/bad/' '$2 == 2 && $3 == "write" && $4 == 7')" \
  "indicators of the lost unit 2 from its last good read"
boardsim supply 2 goodsum
wait_for "unit 2 not back: $(ss 93 u8)" 10 supply_state_is 2 1
wait_for "unit 2's voltage not ok again" 10 field_is system_state+123 u8 4

# -- a bad head is a fault; refused indicators: 30 attempts for one change
boardsim supply 2 badhead nowrite
wait_for "unit 2 not in fault: $(ss 93 u8)" 10 supply_state_is 2 2
wait_for "unit 2 not lost after its fault: $(ss 93 u8)" 10 supply_state_is 2 5
wait_for "indicator frames not refused: $(boardsim read supply 2)" 10 refused_is 30
sleep 2
refused_is 30 || fail "unchanged indicators sent again: $(boardsim read supply 2)"

# -- the key held again: the lost unit leaves use
boardsim key press
sleep 2.6
boardsim key release
wait_for "lost unit not out of use: $(ss 93 u8)" 10 supply_state_is 2 7
expect_eq "$(nrvseg get general_settings+7 u8)" 1 "setting of the unit out of use"
expect_eq "$(ss 92 u8)" 1 "unit 1 stays in use"
echo "361-supply-monitor: ok"
