#!/bin/bash
# A rack RFID controller with a full rack (60 tags, read in four N exchanges
# each) played by the unit simulator at 19200 baud, unitbus, and the handshake
# program in the daemon's place (idle, then fetch: one exchange each).
#  - full read: from the first poll to the last tag read, against the floor of
#    the frames (0.52 ms per character both ways) plus one 20 ms tick for each
#    request and one for each answer;
#  - unitbus's CPU share with the controller idle (no handshake) and while
#    reading;
#  - unitbus's CPU while another program holds the busy word for 5 s.
set -eu
bin=$(cd "${1:-build}" && pwd)/bin
. "$(dirname "$0")/bench_lib"
char_ms=$(awk 'BEGIN { printf "%.4f", 10000 / 19200 }')
scenario=/tmp/rack-full.scn
{
  echo "unit 1"
  echo "type 15"
  echo "serial 3001"
  echo "holes 180"
  for he in $(seq 0 59); do printf "tag %d E0040150%.8d name=Device_%d units=1\n" $((3 * he + 3)) "$he" "$he"; done
} >"$scenario"

pids=
trap 'kill $pids 2>/dev/null; wait 2>/dev/null' EXIT
"$bin/nrvseg" create >/dev/null
"$bin/nrvseg" set 'unit_config[0]+4' u32 3001 >/dev/null
"$bin/unitsim" "$scenario" >/dev/null &
pids="$pids $!"
for _ in $(seq "$(hang_limit 200)"); do [ -S /var/run/unitsim.ctl ] && break; sleep 0.02; done
"$bin/unitbus" >/dev/null 2>&1 &
bus=$!
pids="$pids $bus"
watched=$pids
"$bin/nrvseg" wait 'client_slots[1]+28' u32 "$bus" "$(hang_limit 10)" >/dev/null || gave_up "unitbus did not start" $pids
handshake 1 fetch >/dev/null

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$bus/stat"; }
hz=$(getconf CLK_TCK)
share() { awk -v a="$1" -v b="$2" -v s="$3" -v hz="$hz" 'BEGIN { printf "%.1f %%", 100 * (b - a) / hz / s }'; }
# The shell's own clock: the board's date is a stand-in that forks.
now() { echo "$EPOCHREALTIME"; }

# Idle: the command completed, the line quiet.
c0=$(cpu_ticks); sleep 5; c1=$(cpu_ticks)
echo "rack controller idle: unitbus CPU $(share "$c0" "$c1" 5)"

t0=$(now); c0=$(cpu_ticks); exchanges=0
until [ "$("$bin/nrvseg" get 'bus_status[0]+81' u8)" = 38 ]; do
  handshake 1 idle >/dev/null
  handshake 1 fetch >/dev/null
  exchanges=$((exchanges + 1))
  [ "$exchanges" -lt 400 ] || { echo "full read: not done after 400 exchanges"; exit 1; }
done
t1=$(now); c1=$(cpu_ticks)
# Per tag: one poll "a" listing all 60 tags (7 + 253 characters) and four reads
# (11 characters each way plus the blocks: 25, 209, 245, 201).
awk -v t0="$t0" -v t1="$t1" -v c="$char_ms" -v x="$exchanges" 'BEGIN {
  frames = 60 * ((7 + 255) + 4 * 13 + 25 + 209 + 245 + 201) * c
  floor = frames + 60 * 5 * 2 * 20
  printf "full read of 60 tags: %d exchanges, %.0f ms (frames %.0f ms, frames+ticks %.0f ms)\n",
    x, (t1 - t0) * 1000, frames, floor
  printf "figure: rack_full_read %.0f ms -\n", (t1 - t0) * 1000 }'
echo "while reading: unitbus CPU $(share "$c0" "$c1" "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')")"

# A tag change makes the next answer a take the busy word for writing.
"$bin/unitsim" set 1 tag 3 remove
"$bin/nrvseg" set 'vam_unit_data[0]+0' u32 0x8 >/dev/null
handshake 1 idle >/dev/null
c0=$(cpu_ticks); t0=$(now)
handshake 1 fetch >/dev/null
c1=$(cpu_ticks); t1=$(now)
echo "busy word held by another program: fetch took $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f", (b - a) * 1000 }') ms," \
  "unitbus CPU $(share "$c0" "$c1" "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')")"
