#!/bin/bash
# Transfer files with the real daemon: the nrv.cfg that the start exported,
# put back into the upload folder, is taken (event with its export time,
# NRV.CFG and NRV.CMB saved), and so are its own nrv.user and nrv.cmb; a
# longer nrv.user is refused; one nrv.cfg whose unit 2 is of another type is refused
# with the name of code 2 and deleted; an upload written slowly is read only
# once complete.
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

# The users and combinations the start exported are taken back as they are;
# the same users with 18 bytes more are refused whole.
cp /home/nrv/download/nrv.user /board/export.user
user_when=$(date -d "@$(od -An -tu4 -N4 /board/export.user | tr -d ' ')" '+%d.%m.%Y %H:%M:%S')
cp /board/export.user /home/nrv/upload/nrv.user
wait_for "the users were not taken" 60 test ! -e /home/nrv/upload/nrv.user
wait_event "nrv.user of $user_when taken over"
{ cat /board/export.user; printf '%018d' 0; } >/home/nrv/upload/nrv.user
wait_for "the long users file was not deleted" 60 test ! -e /home/nrv/upload/nrv.user
wait_event "nrv.user refused: file too long"
wait_for "no nrv.cmb export" 30 test -s /home/nrv/download/nrv.cmb
cp /home/nrv/download/nrv.cmb /home/nrv/upload/nrv.cmb
wait_for "the combinations were not taken" 60 test ! -e /home/nrv/upload/nrv.cmb
wait_event "nrv.cmb taken over"

# Unit 2 of another type: refused, deleted.
python3 -c 'import sys
d = bytearray(open(sys.argv[1], "rb").read())
d[16 + 2] ^= 0x40
open(sys.argv[2], "wb").write(d)' /board/export.cfg /home/nrv/upload/nrv.cfg
wait_for "the refused upload was not deleted" 60 test ! -e /home/nrv/upload/nrv.cfg
wait_event "nrv.cfg refused: unit type differs"

# A slow upload: 8000 bytes a second; never read while it grows.
python3 - /board/export.cfg /home/nrv/upload/nrv.cfg <<'PY'
import os, sys, time
data = open(sys.argv[1], "rb").read()
with open(sys.argv[2], "wb") as out:
    for i in range(0, len(data), 8000):
        if i and not os.path.exists(sys.argv[2]):
            sys.exit("the upload was taken at %d bytes" % i)
        out.write(data[i:i + 8000])
        out.flush()
        time.sleep(1)
PY
wait_for "the slow upload was not taken" 60 test ! -e /home/nrv/upload/nrv.cfg
# Counted at every try of the wait, not once before it.
told_twice() { [ "$(grep -cF "nrv.cfg of $when taken over" /home/nrv/download/event.log)" -ge 2 ]; }
wait_for "the slow upload was not told" 60 told_twice
events | grep -qF "file too short" && fail "a half upload was read: $(events)"

kill -TERM "$daemon_pid"
stop_daemon
expect_eq "$daemon_status" 0 "exit status"
echo "125-transfer-files: ok"
