#!/bin/bash
# The download folder after nrv_main's start-up and a save of each kind: every
# file there is 0640 with the group of the FTP account nrv, so that account
# fetches it and the board's other accounts (the web server's among them) read
# nothing, password hashes and network secrets included.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

start_daemon
# A user save and a combination save, as the pages ask for them.
nrvseg set 'client_slots[3]+174' u8 1 >/dev/null
nrvseg set 'client_slots[3]+25' u8 1 >/dev/null
wait_for "no combination listing" 30 test -s /home/nrv/download/combination.log
wait_for "requests not taken" 30 field_is 'client_slots[3]+174' u8 0

cd /home/nrv/download
for f in nrv.cfg nrv.user nrv.cmb net.cfg event.log combination.log; do
  [ -f "$f" ] || fail "no $f: $(ls -l)"
done
group=$(getent passwd nrv | cut -d: -f4)
for f in *; do
  [ -f "$f" ] || continue
  expect_eq "$(stat -c %a "$f")" 640 "mode of $f"
  if [ "$NRV_BOARD_UIDS" = two ]; then
    expect_eq "$(stat -c %g "$f")" "$group" "group of $f"
    setpriv --reuid 500 --regid "$group" --clear-groups cat "$f" >/dev/null || fail "the FTP account cannot read $f"
    # The web server's CGIs run as hb2web in the root group.
    setpriv --reuid 1000 --regid 0 --clear-groups cat "$f" >/dev/null 2>&1 && fail "the web user reads $f"
  fi
done
[ "$NRV_BOARD_UIDS" = two ] || echo "one-uid board: the group checks are skipped"
echo "download folder: $(ls | wc -l) files, 0640, group $group: ok"
