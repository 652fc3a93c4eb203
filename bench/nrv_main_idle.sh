#!/bin/bash
# nrv_main idle in the private board for a fixed time: its CPU share from
# /proc (the real program), then the loop's passes per second (the same loop
# in nrv_main_pass_bench, which counts them).
set -eu
build=$(cd "${1:-build}" && pwd)
seconds=10
cd /home/hb2
"$build/bin/nrv_main" >/board/log/nrv_main_idle.out 2>&1 &
pid=$!
"$build/bin/nrvseg" wait 'client_slots[0]+28' u32 "$pid" 10 >/dev/null
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
t0=$(ticks "$pid")
sleep "$seconds"
t1=$(ticks "$pid")
kill -TERM "$pid"
wait "$pid"
hz=$(getconf CLK_TCK)
awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "nrv_main idle, %d s: CPU %.1f %%\n", s, 100 * d / hz / s }'
