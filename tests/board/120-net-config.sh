#!/bin/bash
# The network settings on a first start (NET.CFG, net.cfg, snmpd.conf) with
# the real SNMP agent answering the configured community; a net.cfg upload
# that stood still for two checks changes the community: the upload is
# removed, the event names its stamp, NET.CFG is saved and the agent, told by
# SIGHUP, answers the new community and no longer the old one. Then a v3 user
# with MD5 authentication.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

agent_pid=
stop_agent() {
  if [ -n "$agent_pid" ]; then kill "$agent_pid" 2>/dev/null || true; fi
  cleanup
}
trap stop_agent EXIT

export MIBS= MIBDIRS=/nonexistent
sys_services() { snmpget -r 0 -t 1 -Oqv "$@" udp:127.0.0.1:161 .1.3.6.1.2.1.1.7.0 2>/dev/null; }

start_daemon
expect_eq "$(stat -c %s NET.CFG)" 1216 "NET.CFG size"
expect_eq "$(stat -c %a NET.CFG)" 600 "NET.CFG mode"
grep -q "^'NET.CFG' Missing" /board/log/nrv_main.out || fail "status line: $(cat /board/log/nrv_main.out)"
grep -qx '0204:pantle' /home/nrv/download/net.cfg || fail "export: $(cat /home/nrv/download/net.cfg)"
grep -qx 'com2sec readsec  default pantle' /etc/snmp/snmpd.conf || fail "snmpd.conf: $(cat /etc/snmp/snmpd.conf)"
expect_eq "$(nrvseg get 'net_config+73' text41)" "Name of the Unit" "unit name in the segment"

start_snmp_agent
wait_for "the agent does not answer 'pantle': $(cat /board/log/snmpd.out)" 30 sys_services -v1 -c pantle
expect_eq "$(sys_services -v1 -c pantle)" 72 "sysServices"

# The upload as a user's FTP client leaves it.
cat > /home/nrv/upload/net.cfg <<'CFG'
;Network Configurations, 13.12.2026 02:00:00
;1.1
0204:fresh42
0205:fresh42
0201:Rack room 4
CFG
wait_for "the upload was not taken" 60 test ! -e /home/nrv/upload/net.cfg
wait_for "NET.CFG not saved" 30 grep -qaF fresh42 NET.CFG
wait_for "snmpd.conf not rewritten" 30 grep -qx 'com2sec readsec  default fresh42' /etc/snmp/snmpd.conf
grep -qx '0204:fresh42' /home/nrv/download/net.cfg || fail "export after the upload"
wait_for "no event 2556: $(cat /home/nrv/download/event.log 2>/dev/null)" 30 \
  grep -qF 'net.cfg of 13.12.2026 02:00:00 taken over' /home/nrv/download/event.log
expect_eq "$(nrvseg get 'net_config+73' text41)" "Rack room 4" "unit name after the upload"
wait_for "the agent does not answer the new community" 30 sys_services -v1 -c fresh42
sys_services -v1 -c pantle >/dev/null && fail "the agent still answers the old community"

# SNMPv3 with an MD5-authenticated user.
cat > /home/nrv/upload/net.cfg <<'CFG'
;Network Configurations, 13.12.2026 02:01:00
0208:1
0209:op3user
0210:Secret-99
CFG
wait_for "the v3 upload was not taken" 60 test ! -e /home/nrv/upload/net.cfg
wait_for "no createUser line" 30 grep -qx 'createUser op3user MD5 "Secret-99" DES' /etc/snmp/snmpd.conf
wait_for "the v3 user is not answered" 30 sys_services -v3 -u op3user -l authNoPriv -a MD5 -A Secret-99
sys_services -v3 -u op3user -l authNoPriv -a MD5 -A Wrong-pass >/dev/null && fail "a wrong v3 password was answered"

# The agent keeps the user in its own file when it ends; the next
# configuration names it as a stored user.
kill "$agent_pid"
wait "$agent_pid" 2>/dev/null || true
agent_pid=
grep -q "^usmUser" /var/net-snmp/snmpd.conf || fail "the agent stored no user: $(cat /var/net-snmp/snmpd.conf)"
cp /var/net-snmp/snmpd.conf /board/log/stored.conf
cat > /home/nrv/upload/net.cfg <<'CFG'
;Network Configurations, 13.12.2026 02:02:00
0209:other
CFG
wait_for "the third upload was not taken" 60 test ! -e /home/nrv/upload/net.cfg
wait_for "the stored user has no rwuser line: $(cat /etc/snmp/snmpd.conf)" 30 grep -qx 'rwuser op3user' /etc/snmp/snmpd.conf
echo "120-net-config: ok"
