#!/bin/bash
# A firmware file for the power main unit of line 2: its boot loader is
# started with "B", the lines go out raw one per "~", the end record is
# confirmed with "@"; logged, removed, and the unit's next "i" reports 9,
# which nrv_main enters as "software ... loaded".
set -eu
. "$(dirname "$0")/248-download-lib.sh"

start_downloads
firmware=$(for i in $(seq 16 35); do printf ':10%.4X00%.32d\n' $((i * 16)) 0; done; echo ':00000001FF')
upload qel_m.hex "$firmware\r\n"
follow 2 qel_m.hex
expect_eq "$(cat /board/log/download2)" "$firmware" "lines in order"
expect_eq "$(masked /home/nrv/download/qel_m_update.log)" "$(printf '%s\n' \
  "DATE TIME  File 'qel_m.hex' found..." \
  'DATE TIME  Download unit 2 started...' \
  'DATE TIME  Download unit 2 completed, 21 lines...' \
  "DATE TIME  File 'qel_m.hex' removed...")" "download log"
# The event and the configuration tell the version the unit came back with.
event "Unit 2 (Main-2    ): software V2\.3 loaded"
expect_eq "$(nrvseg get 'unit_config[1]+8' u8)" "$((0x23))" "version taken"
expect_eq "$(progress 2)" 0 "report taken"
echo "241-download-power-main-unit: ok"
