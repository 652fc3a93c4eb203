#!/bin/bash
# A controller firmware file for the rack RFID controller of line 1: found,
# sent in download mode line by line, logged, removed; the controller's next
# answer a reports it and nrv_main enters "software ... loaded".
set -eu
. "$(dirname "$0")/248-download-lib.sh"

start_downloads
upload vam_c.hex ':10000000A1\n:10001000B2\r\n\n:00000001FF\n'
follow 1 vam_c.hex
expect_eq "$(cat /board/log/download1)" "$(printf ':10000000A1\n:10001000B2\n\n:00000001FF')" "lines in order"
expect_eq "$(masked /home/nrv/download/vam_c.log)" "$(printf '%s\n' \
  "DATE TIME  File 'vam_c.hex' found..." \
  'DATE TIME  Controller Update unit 1 started' \
  'DATE TIME  Controller Update unit 1 completed, 4 lines' \
  'DATE TIME  File vam_c.hex removed')" "controller log"
expect_eq "$(requests 1 | grep -c '^T0[01]')" 2 "download mode entered and left"
event "Unit 1 (Rack-A1   ): software V1\.251 loaded controller"
expect_eq "$(progress 1)" 0 "report taken"
echo "240-download-rack-controller: ok"
