#!/bin/bash
# Firmware downloads at the line rate: lines per second of each kind (rack
# controller, power main unit, wireless base) with download.scn's units
# answering at 19200 baud, against the floor of one line: its frame and its
# answer at 0.52 ms per character, plus the two 20 ms ticks the machine needs
# (one to send, one to take the answer). The frames overlap the ticks, so the
# bound that counts is in whole ticks: one to send, the frames rounded up to
# ticks, the answer taken in the tick that follows. Also unitbus's CPU share
# while the file is looked for, sent and removed.
set -eu
unitbus_scenario=download.scn
. "$(dirname "$0")/unitbus_lib"
lines=${LINES_EACH:-100}
hz=$(getconf CLK_TCK)
upload=/home/nrv/upload
mkdir -p "$upload" /home/nrv/download
"$bin/unitsim" set 2 pace line >/dev/null
# Identification of the three units (the downloads choose by the bus image).
for u in 1 2 3; do handshake "$u" fetch >/dev/null; done

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$bus_pid/stat"; }

# run KIND FILE UNIT LINE-CHARS FRAME-CHARS: uploads, waits, prints the figures.
run() {
  local kind=$1 file=$2 unit=$3 width=$4 chars=$5 mark before after
  mark=$(wc -l < /board/log/unitsim)
  {
    for i in $(seq "$lines"); do printf ':%0*d\n' $((width - 1)) "$i"; done
    [ "$file" = qel_m.hex ] && echo ':00000001FF'
    true
  } > "$upload/$file.part"
  mv "$upload/$file.part" "$upload/$file"
  before=$(cpu_ticks)
  local start=$SECONDS
  while [ -e "$upload/$file" ] && [ $((SECONDS - start)) -lt "$(hang_limit 300)" ]; do sleep 0.2; done
  [ ! -e "$upload/$file" ] || gave_up "$kind download not done" $watched
  after=$(cpu_ticks)
  tail -n +"$((mark + 1))" /board/log/unitsim |
    awk -v u="$unit" -v k="$kind" -v n="$lines" -v c="$chars" -v d=$((after - before)) -v hz="$hz" \
        -v s=$((SECONDS - start)) '
      $2 == u && $3 == "rx" && ($4 ~ /^:0/ || $4 ~ /^WDLD/) { if (!first) first = $1; last = $1; count++ }
      END {
        rate = count > 1 ? (count - 1) / (last - first) : 0
        frame = c * 10000 / 19200
        floor = 1000 / (frame + 40)
        # In ticks: one to send, the frames rounded up to whole ticks, then the answer is taken.
        ticks = int(frame / 20) + (frame % 20 > 0) + 1
        bound = 1000 / (20 * ticks)
        printf "%-9s %4d lines %6.1f lines/s  floor %5.1f (%5.1f %%)  tick bound %5.1f (%5.1f %%)  unitbus %5.2f %% CPU over %d s\n",
               k, count, rate, floor, 100 * rate / floor, bound, 100 * rate / bound, 100 * d / hz / (s ? s : 1), s
        printf "figure: %s_rate %.1f lines/s -\n", k, rate
      }'
}

# Characters both ways per line: rack frame (line, CR LF, checksum, STX, ETX)
# and "t01" frame; power raw line and "~"; wireless "W" frame with "DLD" and
# length, and "wdld" frame.
run rack  vam_c.hex    1 40 $((40 + 6 + 7))
run power qel_m.hex    2 40 $((40 + 1))
run wireless wl_base.srec 3 40 $((40 + 10 + 8))
