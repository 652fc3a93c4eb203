# Shared helpers of the board scenarios: run the system's programs from the
# build (through the emulator in a cross build) and check what they did.
NRV_BIN=${NRV_BIN:?set NRV_BIN to the bin folder of a build}

# The shell's own sleep (Debian's bash-builtins): the scenarios' waits poll
# ten times a second, and a sleep program each time is work on a loaded machine.
enable -f /usr/lib/bash/sleep sleep 2>/dev/null || true

prog() { local p=$1; shift; ${NRV_EMULATOR:-} "$NRV_BIN/$p" "$@"; }
# The scenarios' own segment tool (never sanitized: it runs thousands of times).
nrvseg() { prog nrvseg "$@"; }

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "$3: got '$1', want '$2'"; }

# scenario_parts PART NAME...: a scenario told in parts (NAMEs) that ctest
# runs side by side, each in a board of its own (nrv_board_parts in
# CMakeLists.txt); PART, the script's argument, names the one to run, "all"
# or none every one in turn. in_part NAME: that part runs.
scenario_part=all
scenario_parts() {
  scenario_part=${1:-all}
  shift
  [ "$scenario_part" = all ] || [[ " $* " == *" $scenario_part "* ]] || fail "no part '$scenario_part' (parts: $*)"
}
in_part() { [ "$scenario_part" = all ] || [ "$scenario_part" = "$1" ]; }

# hang_limit SECONDS: a wait that only guards against a hang, scaled to the machine.
. "$(dirname "${BASH_SOURCE[0]}")/../../sim/hang-limit"

# wait_for MESSAGE SECONDS CMD...: until CMD succeeds. A wait for a segment
# field is one nrvseg that polls in place: a new program ten times a second
# is a good part of a loaded machine's work. It ends early when the segment
# is missing or removed, so the loop then tries again.
wait_for() {
  local message=$1 end=$((SECONDS + $(hang_limit "$2")))
  shift 2
  if [ "$1" = field_is ] && [ $# -eq 4 ]; then
    while [ $SECONDS -lt $end ]; do
      # Every 100 ms, the pace the scenarios were written for.
      nrvseg wait "$2" "$3" "$4" $((end - SECONDS)) 100 >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    # The shell's own reading drops trailing newlines of a text.
    field_is "$2" "$3" "$4" || fail "$message"
    return 0
  fi
  until "$@" >/dev/null; do
    [ $SECONDS -lt $end ] || fail "$message"
    sleep 0.1
  done
}
# field_is ADDR TYPE VALUE: the segment field holds VALUE.
field_is() { [ "$(nrvseg get "$1" "$2" 2>/dev/null)" = "$3" ]; }

# stand_in_nrv_main: on a segment filled from fixtures, a process under the
# command name nrv_main with its pid in slot 0 and as the mark of loaded
# record files: the pages take posts only then. The board ends it.
stand_in_nrv_main() {
  cp /bin/sleep /tmp/nrv_main
  /tmp/nrv_main infinity &
  nrvseg set 'client_slots[0]+28' u32 $! >/dev/null
  nrvseg loaded $! >/dev/null
}

# start_snmp_agent: Debian's snmpd on the board's 127.0.0.1:161 with the
# snmpd.conf nrv_main wrote, its pid in the agent's client slot (where
# nrv_main finds it to send SIGHUP); agent_pid is its pid.
agent_pid=
start_snmp_agent() {
  SNMP_PERSISTENT_DIR=/var/net-snmp /usr/sbin/snmpd -f -C -c /etc/snmp/snmpd.conf udp:127.0.0.1:161 \
    >/board/log/snmpd.out 2>&1 &
  agent_pid=$!
  nrvseg set 'client_slots[4]+28' i32 "$agent_pid" >/dev/null
}

# start_trap_receiver [ARG...]: Debian's snmptrapd in the foreground on the
# board's 127.0.0.1:162, no MIBs, every trap as one line in /board/log/traps:
#   trap agent=A enterprise=E generic=G specific=.S community=TRAP, SNMP v1, community C|OID = TYPE: VALUE|...
# ARG (e.g. -d, the datagram's bytes) goes before the address. Returns once
# the port is bound; stop_trap_receiver ends it.
trap_receiver_pid=
start_trap_receiver() {
  cat >/board/snmptrapd.conf <<'CONF'
disableAuthorization yes
format1 trap agent=%a enterprise=%N generic=%w specific=%q community=%P|%V|%v\n
CONF
  : >/board/log/traps
  MIBS= MIBDIRS=/nonexistent SNMP_PERSISTENT_DIR=/var/net-snmp /usr/sbin/snmptrapd -f -C -c /board/snmptrapd.conf \
    -Lf /board/log/traps -On -n "$@" udp:127.0.0.1:162 >/board/log/snmptrapd.out 2>&1 &
  trap_receiver_pid=$!
  local end=$((SECONDS + $(hang_limit 30)))
  until grep -q ' 0100007F:00A2 ' /proc/net/udp; do
    [ $SECONDS -lt $end ] || fail "snmptrapd does not listen: $(cat /board/log/snmptrapd.out)"
    sleep 0.05
  done
}
stop_trap_receiver() {
  [ -z "$trap_receiver_pid" ] || kill "$trap_receiver_pid" 2>/dev/null || true
  trap_receiver_pid=
}
# trap_lines PATTERN: the trap lines that contain PATTERN (fixed text).
trap_lines() { grep '^trap ' /board/log/traps | grep -F -- "$1" || true; }
# wait_trap_count PATTERN N: until N trap lines contain PATTERN.
wait_trap_count() {
  local end=$((SECONDS + $(hang_limit 30)))
  until [ "$(trap_lines "$1" | wc -l)" -ge "$2" ]; do
    [ $SECONDS -lt $end ] || fail "fewer than $2 traps with '$1': $(cat /board/log/traps)"
    sleep 0.1
  done
}

# with BODY NAME VALUE: a form's body with NAME typed as VALUE; typed BODY
# PAIRS: with each pN=V of PAIRS (&-joined) typed.
with() { echo "$1" | sed "s/\(^\|&\)$2=[^&]*/\1$2=$3/"; }
typed() {
  local body=$1 pair
  for pair in ${2//&/ }; do body=$(with "$body" "${pair%%=*}" "${pair#*=}"); done
  echo "$body"
}
