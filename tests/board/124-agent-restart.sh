#!/bin/bash
# A restart request stops the running SNMP agent and starts the new one only
# after the old one has ended (else the new one finds its port taken); an
# agent that ignores SIGTERM is killed after 5 s, then replaced.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

starts() { grep -c '^snmpd -l /dev/null' /board/log/calls 2>/dev/null || true; }

# A stand-in agent ("snmpd" by name) that takes 2 s to end after SIGTERM, or
# ignores it when given "stubborn".
mkdir -p /tmp/agent
cat > /tmp/agent/snmpd <<'AGENT'
#!/bin/bash
if [ "${1:-}" = stubborn ]; then trap '' TERM; else trap 'sleep 2; touch /tmp/agent/ended; exit 0' TERM; fi
echo $$ > /tmp/agent/pid
while :; do sleep 0.05; done
AGENT
chmod +x /tmp/agent/snmpd

start_agent() {
  rm -f /tmp/agent/pid /tmp/agent/ended
  /tmp/agent/snmpd "$@" &
  local end=$((SECONDS + $(hang_limit 10)))
  while [ $SECONDS -lt $end ] && [ ! -s /tmp/agent/pid ]; do sleep 0.02; done
  nrvseg set 'client_slots[4]+28' u32 "$(cat /tmp/agent/pid)"
}

start_daemon
start_agent
before=$(starts)
nrvseg set 'client_slots[3]+175' u8 1
end=$((SECONDS + $(hang_limit 30)))
until [ "$(starts)" -gt "$before" ]; do
  [ $SECONDS -lt $end ] || fail "no new agent started"
  sleep 0.02
done
[ -e /tmp/agent/ended ] || fail "the new agent started before the old one ended"

start_agent stubborn
stubborn=$(cat /tmp/agent/pid)
before=$(starts)
nrvseg set 'client_slots[3]+175' u8 1
end=$((SECONDS + $(hang_limit 30)))
until [ "$(starts)" -gt "$before" ]; do
  [ $SECONDS -lt $end ] || fail "no new agent after a stubborn one"
  sleep 0.02
done
kill -0 "$stubborn" 2>/dev/null && fail "the stubborn agent still runs"
grep -qF "snmpd $stubborn did not end, killed" /board/log/nrv_main.out || fail "no console line: $(cat /board/log/nrv_main.out)"
kill -TERM "$daemon_pid"
stop_daemon
echo "124-agent-restart: ok"
