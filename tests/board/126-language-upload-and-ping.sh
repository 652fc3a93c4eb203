#!/bin/bash
# Uploads of the second language's file: a bad one is deleted and the live
# file stays, a good one is moved into place and told. Pings on request with
# the real ping of the stand-in: answered, not answered, refused address.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

events() { cat /home/nrv/download/event.log 2>/dev/null || true; }
wait_event() { wait_for "no event '$1': $(events)" 60 grep -qF "$1" /home/nrv/download/event.log; }

start_daemon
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
  # The byte is read again until nrv_main takes it: a busy daemon takes it
  # later than the first read.
  wait_for "ping request $address not taken" 30 field_is 'client_slots[3]+133' u8 0
done
wait_event "Ping to 127.0.0.1 answered"
wait_event "Ping to 192.0.2.1 not answered"
wait_event "Ping address refused: 1.2.3.256"

kill -TERM "$daemon_pid"
stop_daemon
expect_eq "$daemon_status" 0 "exit status"
echo "126-language-upload-and-ping: ok"
