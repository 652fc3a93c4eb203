#!/bin/bash
# A request with a wrong community at the real SNMP agent, configured by
# nrv_main's snmpd.conf with its trap sink and authentication traps on,
# reaches snmptrapd as an authenticationFailure trap (generic 4); with
# authentication traps off no such trap comes.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

stop_all() {
  if [ -n "$agent_pid" ]; then kill "$agent_pid" 2>/dev/null || true; fi
  stop_trap_receiver
  cleanup
}
trap stop_all EXIT
export MIBS= MIBDIRS=/nonexistent
ask() { snmpget -r 0 -t 1 -Oqv -v1 -c "$1" udp:127.0.0.1:161 .1.3.6.1.2.1.1.7.0 2>/dev/null; }

start_trap_receiver
start_daemon
nrvseg set 'net_config+240' u32 16777343 >/dev/null  # 127.0.0.1
nrvseg set 'net_config+3' u8 1 >/dev/null
nrvseg set 'net_config+9' u8 1 >/dev/null
nrvseg set 'net_config+0' u8 1 >/dev/null
wait_for "snmpd.conf without the sink: $(cat /etc/snmp/snmpd.conf)" 30 grep -qx 'authtrapenable 1' /etc/snmp/snmpd.conf
grep -qx 'trapsink 127.0.0.1' /etc/snmp/snmpd.conf || fail "no trap sink: $(cat /etc/snmp/snmpd.conf)"

start_snmp_agent
wait_for "the agent does not answer: $(cat /board/log/snmpd.out)" 30 ask pantle
ask wrong-one && fail "the agent answered a wrong community"
wait_trap_count 'generic=4' 1

# Off: the agent, told by SIGHUP, sends no more of them.
nrvseg set 'net_config+9' u8 0 >/dev/null
nrvseg set 'net_config+0' u8 1 >/dev/null
wait_for "authtrapenable not 2" 30 grep -qx 'authtrapenable 2' /etc/snmp/snmpd.conf
kill -HUP "$agent_pid"
sleep 1
wait_for "the agent does not answer after the reload" 30 ask pantle
ask wrong-two && fail "the agent answered a wrong community"
ask pantle >/dev/null
expect_eq "$(trap_lines 'generic=4' | wc -l)" 1 "authentication traps"
echo "127-snmp-auth-trap: ok"
