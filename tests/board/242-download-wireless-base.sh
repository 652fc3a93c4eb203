#!/bin/bash
# An S-record file for the wireless base of line 3: start command, one data
# command per line with its length, end command, each acknowledged; logged in
# the upload folder, removed; the unit's next "l" reports 9, which nrv_main
# enters as "software ... loaded".
set -eu
. "$(dirname "$0")/248-download-lib.sh"

start_downloads
firmware=$(echo S00600004844521B; for i in $(seq 1 20); do printf 'S113%.4X%.32d7C\n' $((i * 16)) 0; done; echo S9030000FC)
upload wl_base.srec "$firmware\n"
follow 3 wl_base.srec
expect_eq "$(cat /board/log/download3)" "$firmware" "lines in order"
expect_eq "$(requests 3 | grep -c '^WDLD2A')" 20 "data commands with their length"
expect_eq "$(masked /home/nrv/upload/wl_update.log)" "$(printf '%s\n' \
  "DATE TIME  File 'wl_base.srec' found..." \
  'DATE TIME  Download unit 3 started...' \
  'DATE TIME  Download unit 3 completed...' \
  "DATE TIME  '22' data lines downloaded..." \
  "DATE TIME  File 'wl_base.srec' removed...")" "download log"
event "Unit 3 (Radio-16  ): software V1\.5 loaded"
expect_eq "$(nrvseg get 'unit_config[2]+8' u8)" "$((0x15))" "version taken"
expect_eq "$(progress 3)" 0 "report taken"
echo "242-download-wireless-base: ok"
