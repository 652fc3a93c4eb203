# Helpers of the nrv_main scenarios (sourced, not a scenario of its own):
# start the daemon in its working folder, read its slot and texts, stop it.
. "$(dirname "$0")/lib.sh"

daemon_pid=
cleanup() {
  if [ -n "$daemon_pid" ]; then kill "$daemon_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
}
trap cleanup EXIT

# start_daemon [ARG...]: nrv_main in /home/hb2, ready once its pid is in slot 0.
start_daemon() {
  cd /home/hb2
  # A daemon started before has called ping.sh already: wait for one more.
  local pings
  pings=$(grep -c '^ping\.sh' /board/log/calls 2>/dev/null) || true
  # Started directly, not through prog, so that $! is the program itself.
  ${NRV_EMULATOR:-} "$NRV_BIN/nrv_main" "$@" >/board/log/nrv_main.out 2>&1 &
  daemon_pid=$!
  # The pid is stored before the start-up sequence; its last step calls ping.sh.
  # A loaded host runs many boards at once: give it time.
  local end=$((SECONDS + $(hang_limit 30)))
  local now_pings
  while [ $SECONDS -lt $end ]; do
    now_pings=$(grep -c '^ping\.sh' /board/log/calls 2>/dev/null) || true
    if [ "${now_pings:-0}" -gt "${pings:-0}" ] &&
      [ "$(nrvseg get 'client_slots[0]+28' u32 2>/dev/null)" = "$daemon_pid" ]; then
      return 0
    fi
    sleep 0.02
  done
  fail "nrv_main did not finish its start-up: $(cat /board/log/nrv_main.out)"
}

# wait_call LINE: waits until a stand-in recorded exactly LINE (the daemon
# starts programs without waiting, so their lines come in any order).
wait_call() {
  local end=$((SECONDS + $(hang_limit 30)))
  while [ $SECONDS -lt $end ]; do grep -qxF "$1" /board/log/calls && return 0; sleep 0.02; done
  fail "no call '$1': $(cat /board/log/calls)"
}

# stop_daemon: waits for nrv_main to end; its exit status goes to daemon_status.
daemon_status=
stop_daemon() {
  daemon_status=0
  wait "$daemon_pid" || daemon_status=$?
  daemon_pid=
}

# text N: language text N as the segment holds it.
text() {
  local off
  off=$(nrvseg get "text_offsets[$1]" u16)
  nrvseg get "text_pool+$off" text$((30000 - off < 200 ? 30000 - off : 200))
}

no_ipc_left() {
  [ -z "$(ipcs -m | awk '$1 == "0x000004d2"')" ] || fail "segment left after the end"
  [ -z "$(ipcs -s | awk '$1 == "0x00000064"')" ] || fail "semaphore left after the end"
}

# old_net_cfg DATE BODY: /home/hb2/NET.CFG of an older layout (date code DATE
# in hex, BODY bytes) holding the address 10.7.7.70/16 and HTTP port 8080.
old_net_cfg() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
date, size = int(sys.argv[1], 16), int(sys.argv[2])
body = bytearray(size)
body[7] = 1; body[8] = 1
body[10:10 + 6] = b'oldcom'
body[304:304 + 9] = b'10.7.7.70'
body[320:320 + 13] = b'255.255.0.0\0\0'
body[336:336 + 7] = b'0.0.0.0'
struct.pack_into('<i', body, 496, 8080)
open('/home/hb2/NET.CFG', 'wb').write(struct.pack('<4I', date, 1, 0x12348877, size) + bytes(body))
PY
}
