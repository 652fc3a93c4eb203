#!/bin/bash
# Transfer files with the real daemon: the nrv.cfg that the start exported,
# put back into the upload folder, is taken (event with its export time,
# NRV.CFG and NRV.CMB saved); one whose unit 2 is of another type is refused
# with the name of code 2 and deleted; an upload written slowly is read only
# once complete; a good web_f.txt becomes the second language file, a bad
# one is deleted. Pings on request: answered, not answered, refused address.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

events() { cat /home/nrv/download/event.log 2>/dev/null || true; }
wait_event() { wait_for "no event '$1': $(events)" 60 grep -qF "$1" /home/nrv/download/event.log; }

start_daemon
wait_for "no nrv.cfg export" 30 test -s /home/nrv/download/nrv.cfg
expect_eq "$(stat -c %s /home/nrv/download/nrv.cfg)" 38560 "nrv.cfg size"
expect_eq "$(stat -c %s /home/nrv/download/nrv.user)" 1568 "nrv.user size"
cp /home/nrv/download/nrv.cfg /board/export.cfg
stamp=$(od -An -tu4 -N4 /board/export.cfg | tr -d ' ')
when=$(date -d "@$stamp" '+%d.%m.%Y %H:%M:%S')

# The round trip: taken, saved, told with the export time.
rm -f NRV.CFG NRV.CMB
cp /board/export.cfg /home/nrv/upload/nrv.cfg
wait_for "the upload was not taken" 60 test ! -e /home/nrv/upload/nrv.cfg
wait_for "NRV.CFG not saved" 30 test -s NRV.CFG
wait_for "NRV.CMB not saved" 30 test -s NRV.CMB
wait_event "nrv.cfg of $when taken over"

# Unit 2 of another type: refused, deleted.
python3 -c 'import sys
d = bytearray(open(sys.argv[1], "rb").read())
d[16 + 2] ^= 0x40
open(sys.argv[2], "wb").write(d)' /board/export.cfg /home/nrv/upload/nrv.cfg
wait_for "the refused upload was not deleted" 60 test ! -e /home/nrv/upload/nrv.cfg
wait_event "nrv.cfg refused: unit type differs"

# A slow upload: 4000 bytes a second; never read while it grows.
python3 - /board/export.cfg /home/nrv/upload/nrv.cfg <<'PY'
import os, sys, time
data = open(sys.argv[1], "rb").read()
with open(sys.argv[2], "wb") as out:
    for i in range(0, len(data), 4000):
        if i and not os.path.exists(sys.argv[2]):
            sys.exit("the upload was taken at %d bytes" % i)
        out.write(data[i:i + 4000])
        out.flush()
        time.sleep(1)
PY
wait_for "the slow upload was not taken" 60 test ! -e /home/nrv/upload/nrv.cfg
wait_for "the slow upload was not told" 60 test "$(grep -cF "nrv.cfg of $when taken over" /home/nrv/download/event.log)" -ge 2
events | grep -qF "file too short" && fail "a half upload was read: $(events)"

# The second language's file: a bad one is deleted, a good one taken.
live=$(md5sum < /home/hb2/web_f.txt)
echo "not a language file" > /home/nrv/upload/web_f.txt
wait_for "the bad web_f.txt was not deleted" 60 test ! -e /home/nrv/upload/web_f.txt
wait_event "$(text 2414)"
expect_eq "$(md5sum < /home/hb2/web_f.txt)" "$live" "web_f.txt after a bad upload"
cp /home/hb2/web_e.txt /home/nrv/upload/web_f.txt
wait_for "the good web_f.txt was not taken" 60 test ! -e /home/nrv/upload/web_f.txt
wait_event "$(text 2413)"
cmp -s /home/hb2/web_e.txt /home/hb2/web_f.txt || fail "web_f.txt not moved into place"

# Pings on request (the real ping of the stand-in, in the board's network).
for address in 127.0.0.1 192.0.2.1 1.2.3.256; do
  nrvseg set 'client_slots[3]+134' text16 "$address"
  nrvseg set 'client_slots[3]+133' u8 1
  wait_for "ping request $address not taken" 30 test "$(nrvseg get 'client_slots[3]+133' u8)" = 0
done
wait_event "Ping to 127.0.0.1 answered"
wait_event "Ping to 192.0.2.1 not answered"
wait_event "Ping address refused: 1.2.3.256"

kill -TERM "$daemon_pid"
stop_daemon
expect_eq "$daemon_status" 0 "exit status"
echo "123-transfer-files: ok"
