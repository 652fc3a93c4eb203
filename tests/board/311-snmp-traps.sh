#!/bin/bash
# nrv_main's traps reach Debian's snmptrapd: linkUp at start for the enabled
# receiver only (the disabled one has an address too), an alarm trap when the
# climate unit's temperature turns high, with its bytes as sent, and linkDown
# on undervoltage and on the reboot request. Start-up prints no line of the
# SNMP library.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"
trap 'stop_trap_receiver; stop_everything' EXIT

start_trap_receiver -d
start_nrv_main
loopback=16777343  # 127.0.0.1 in network order, read as a little-endian word
nrvseg set 'net_config+240' u32 $loopback >/dev/null
nrvseg set 'net_config+244' u32 $loopback >/dev/null
nrvseg set 'net_config+114' text40 'Ops desk' >/dev/null
nrvseg set 'net_config+73' text40 'Rack 7' >/dev/null
nrvseg set 'net_config+155' text40 'Hall B' >/dev/null
nrvseg set 'net_config+3' u8 1 >/dev/null
nrvseg set 'net_config+4' u8 0 >/dev/null
nrvseg set 'net_config+0' u8 1 >/dev/null
wait_for "NET.CFG not saved: $(cat /etc/snmp/snmpd.conf)" 30 grep -qx 'trapsink 127.0.0.1' /etc/snmp/snmpd.conf
expect_eq "$(trap_lines 'generic=3')" "" "linkUp with the receivers off at start"
kill -TERM "$daemon_pid"
wait "$daemon_pid" || fail "nrv_main ended with an error: $(cat /board/log/nrv_main.out)"
daemon_pid=

# Started again with receiver 0 on (and 1 off): one linkUp.
: >/board/log/nrv_main.out
start_monitoring climate-alarm.scn
wait_trap_count 'generic=3' 1
community='community=TRAP, SNMP v1, community pantle'
expect_eq "$(trap_lines 'generic=3')" \
  "trap agent=0.0.0.0 enterprise=.1.3.6.1.4.1.6083.4 generic=3 specific=0 $community|" "linkUp"
if grep -e 'module' -e 'MIB' -e 'directory' -e 'snmp' /board/log/nrv_main.out; then
  fail "library lines at start-up: $(cat /board/log/nrv_main.out)"
fi
set_up_unit1
nrvseg set 'unit_config[0]+6533' u8 1 >/dev/null
nrvseg set 'unit_config[0]+0' u8 1 >/dev/null
wait_for "report flag not taken" 30 field_is 'unit_config[0]+0' u8 0

# The temperature turns high: kind 1, message 1, status 8.
high=$(nrvseg get 'unit_config[0]+1332' i32)
cool=$(nrvseg get 'unit_config[0]+1572' i32)
units 1 value 1 $((cool / 4 + 5))
wait_for "temperature not ok: $(nrvseg get 'unit_status[0]+3761' u8)" 60 field_is 'unit_status[0]+3761' u8 4
units 1 value 1 $((high / 4 + 5))
e=.1.3.6.1.4.1.6083.4
hot_trap="$e.2.3.7.2.1.3.1 = INTEGER: 8"
wait_trap_count "$hot_trap" 1
name=$(nrvseg get 'unit_config[0]+5153' text20)
expect_eq "$(trap_lines "$hot_trap")" "trap agent=0.0.0.0 enterprise=$e generic=6 specific=.1 $community|\
.1.3.6.1.2.1.1.4.0 = STRING: \"Ops desk\"|.1.3.6.1.2.1.1.5.0 = STRING: \"Rack 7\"|\
.1.3.6.1.2.1.1.6.0 = STRING: \"Hall B\"|$e.2.3.7.2.1.1.1 = INTEGER: 1|\
$e.2.3.7.2.1.2.1 = STRING: \"$name\"|$e.2.3.7.2.1.3.1 = INTEGER: 8" "alarm trap"

# Its bytes from snmptrapd's dump, the time stamp and the lengths around it
# masked (a time stamp takes one to five bytes).
dump=$(awk '/^Received/ {hex = ""} /^[0-9][0-9][0-9][0-9]: / {for (i = 2; i <= 17 && $i ~ /^[0-9A-F][0-9A-F]$/; i++) hex = hex " " $i}
  /^trap / && index($0, trap) {print hex; exit}' trap="$hot_trap" /board/log/traps)
masked=$(python3 - "$dump" <<'PY'
import sys
b = bytes.fromhex(sys.argv[1])
def tlv(at):
    n = b[at + 1]; head = 2
    if n & 0x80:
        k = n & 0x7f; n = int.from_bytes(b[at + 2:at + 2 + k], 'big'); head = 2 + k
    return head, n
out = []
at = 0
head, n = tlv(at); out.append('30 ..'); at += head
while at < len(b):
    head, n = tlv(at)
    if b[at] == 0xA4: out.append('A4 ..'); at += head; continue
    if b[at] == 0x43: out.append('43 ..'); at += head + n; continue
    out.append(b[at:at + head + n].hex(' ').upper()); at += head + n
print(' '.join(out))
PY
)
golden="30 .. 02 01 00 04 06 70 61 6E 74 6C 65 A4 .. 06 08 2B 06 01 04 01 AF 43 04 40 04 00 00 00 00 \
02 01 06 02 01 01 43 .. 30 81 8A \
30 14 06 08 2B 06 01 02 01 01 04 00 04 08 4F 70 73 20 64 65 73 6B \
30 12 06 08 2B 06 01 02 01 01 05 00 04 06 52 61 63 6B 20 37 \
30 12 06 08 2B 06 01 02 01 01 06 00 04 06 48 61 6C 6C 20 42 \
30 14 06 0F 2B 06 01 04 01 AF 43 04 02 03 07 02 01 01 01 02 01 01 \
30 1E 06 0F 2B 06 01 04 01 AF 43 04 02 03 07 02 01 02 01 04 0B 54 65 6D 70 65 72 61 74 75 72 65 \
30 14 06 0F 2B 06 01 04 01 AF 43 04 02 03 07 02 01 03 01 02 01 08"
expect_eq "$masked" "$golden" "alarm trap bytes"

# linkDown on undervoltage and on the reboot request, once each: receiver 1
# stays quiet.
boardsim undervoltage 1
wait_trap_count 'generic=2' 1
nrvseg set 'client_slots[3]+1' u8 1 >/dev/null
wait_for "no reboot: $(cat /board/log/calls)" 30 grep -q '^reboot' /board/log/calls
link_down="trap agent=0.0.0.0 enterprise=.1.3.6.1.4.1.6083.4 generic=2 specific=0 $community|"
expect_eq "$(trap_lines 'generic=2')" "$link_down
$link_down" "linkDown"
expect_eq "$(trap_lines 'generic=3' | wc -l) $(trap_lines "$hot_trap" | wc -l)" "1 1" "linkUp and alarm traps"
echo "311-snmp-traps: ok"
