#!/bin/bash
# nrv_main writes and starts the outside services: at start the web server
# configuration from the shipped default, its restart and the boot loader's
# MAC address; a network reload brings eth0 up with its route; a modem
# request writes the PPP files, tells ttyguard and dials out. The real pppd
# accepts the files and the dial-out arguments. The modem line goes to pppd
# (SIGUSR2 to ttyguard) and back (SIGINT, then the serial-line program) with
# the PPP switches.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

prog sigrecorder /var/run/ttyguard.pid &
recorder_pid=$!
trap 'kill "$recorder_pid" 2>/dev/null || true; cleanup' EXIT
# lines_are LINE FILE N: FILE holds LINE exactly N times.
lines_are() { [ "$(grep -cxF -- "$1" "$2")" = "$3" ]; }
end=$((SECONDS + $(hang_limit 10)))
while [ $SECONDS -lt $end ] && [ ! -s /var/run/ttyguard.pid ]; do sleep 0.02; done

start_daemon
wait_call "killall appWeb"
wait_call "appWeb ''"
wait_call "fw_printenv ''"
wait_call "ethtool -s eth0 autoneg on"
grep -qx 'Listen 80' /jffs2/etc/appWeb/appWeb.conf || fail "appWeb.conf: $(cat /jffs2/etc/appWeb/appWeb.conf)"
expect_eq "$(nrvseg get 'net_config+352' text17)" "02:00:00:00:00:01" "boot MAC"

# eth0 and the default route, in this order; the board reports them back.
nrvseg set 'net_config+336' text15 192.168.0.1
nrvseg set 'client_slots[3]+23' u8 11
wait_call "ifconfig eth0 192.168.0.190 netmask 255.255.255.0 up"
wait_call "route add default gw 192.168.0.1 metric 1"
# Start-up brings eth0 up too: the request's own ifconfig is the last one.
last_ifconfig=$(grep -n '^ifconfig' /board/log/calls | tail -1 | cut -d: -f1)
last_route=$(grep -n '^route' /board/log/calls | tail -1 | cut -d: -f1)
[ "$last_ifconfig" -lt "$last_route" ] || fail "ifconfig before route: $(grep -e '^ifconfig' -e '^route' /board/log/calls)"
expect_eq "$(cat /board/boardsim/eth0)" "192.168.0.190 255.255.255.0 192.168.0.1" "eth0"
expect_eq "$(hostname)" "192.168.0.190" "host name"

# With PPP off the start took the modem line back to ttyguard (SIGINT) and
# 5 s later started the serial-line program; dial-in and dial-out on: files,
# SIGUSR2, and pppd with the chat script.
wait_for "no SIGINT with PPP off: $(cat /board/log/signals 2>/dev/null)" 30 grep -qx 'ttyguard INT' /board/log/signals
wait_call "serline ''"
nrvseg set 'net_config+564' text15 10.0.0.1
nrvseg set 'net_config+580' text15 10.0.0.2
nrvseg set 'net_config+658' text20 nrv
nrvseg set 'net_config+679' text20 tuk
nrvseg set 'net_config+703' text15 10.0.0.10
nrvseg set 'net_config+719' text15 10.0.0.11
nrvseg set 'net_config+766' text20 nrv
nrvseg set 'net_config+563' u8 1
nrvseg set 'net_config+702' u8 1
nrvseg set 'net_config+735' text30 0301234
nrvseg set 'client_slots[3]+155' u8 1
dial="pppd /dev/ttyS1 9600 demand idle 30 holdoff 15 modem crtscts noipdefault ipcp-accept-remote ipcp-accept-local lock noauth 10.0.0.10:10.0.0.11 user nrv connect /usr/sbin/chat\\ -v\\ -f\\ /tmpfs/tmp/chat.dialout"
wait_call "$dial"
end=$((SECONDS + $(hang_limit 10)))
while [ $SECONDS -lt $end ] && ! grep -qx 'ttyguard USR2' /board/log/signals 2>/dev/null; do sleep 0.02; done
# The files' writer and the line switch both tell ttyguard.
expect_eq "$(sort -u /board/log/signals | tr '\n' ' ')" "ttyguard INT ttyguard USR2 " "ttyguard signals"
expect_eq "$(cat /tmpfs/tmp/chat.dialout)" \
  "ABORT BUSY ABORT 'NO CARRIER' '' ATZ OK ATX3 OK ATM0 OK ATDT0301234 TIMEOUT 45 CONNECT ''" "chat script"
expect_eq "$(stat -c %a /jffs2/etc/ppp/chap-secrets /tmpfs/tmp/chat.dialout | tr '\n' ' ')" "600 600 " "modes"

# The real pppd parses options.server (with the chap secrets for "auth")
# and the recorded dial-out arguments. This kernel has no PPP: an empty
# /dev/ppp lets it get to its options; a board without IPv6 in pppd is
# what "noipv6" in the system-wide options stands for.
if [ -x /.host/usr/sbin/pppd ]; then
  touch /dev/ppp
  echo noipv6 > /jffs2/etc/ppp/options
  eval "set -- ${dial#pppd }"
  python3 - "$@" <<'PY' || fail "pppd refused the options"
import os, pty, subprocess, sys
master, slave = pty.openpty()
tty = os.ttyname(slave)
dial = sys.argv[1:]
dial[0] = tty
for args in (["file", "/etc/ppp/options.server"], dial[1:], ["file", "/etc/ppp/options.server", "nosuchoption"]):
    r = subprocess.run(["/.host/usr/sbin/pppd", tty] + args + ["dryrun", "nodetach"],
                       capture_output=True, text=True, timeout=20)
    want = 0 if args[-1] != "nosuchoption" else 2
    if r.returncode != want:
        print(args, r.returncode, r.stdout, r.stderr)
        sys.exit(1)
PY
fi

# Both PPP switches off: the line goes back to ttyguard.
nrvseg set 'net_config+563' u8 0
nrvseg set 'net_config+702' u8 0
# (The counts are taken on every try: a "$(...)" argument would be taken once.)
wait_for "no second SIGINT: $(cat /board/log/signals)" 30 lines_are 'ttyguard INT' /board/log/signals 2
# 5 s after the SIGINT the serial-line program is started again.
wait_for "serial-line program not started again: $(cat /board/log/calls)" 30 lines_are "serline ''" /board/log/calls 2

kill -TERM "$daemon_pid"
stop_daemon
expect_eq "$daemon_status" 0 "exit status"
echo "122-service-writers: ok"
