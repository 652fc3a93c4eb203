#!/bin/bash
# Measures nothing: the board as a benchmark finds it (bench/run runs this
# last, in a board of its own like every benchmark). A record file, a file in
# the board's folders, a segment or a process that an earlier benchmark left
# would reach the next one: each is named and the run fails.
set -u
left=()

for f in NRV.CFG NRV.ACC NRV.PWD NRV.CMB NET.CFG EVENT.LOGS ALARM.HISTORY; do
  [ ! -e "/home/hb2/$f" ] || left+=("/home/hb2/$f")
done
# What the board binds for this run, wherever it lies (the checkout, the
# build, the working folder, NRV_BOARD_OUT), and the folders bwrap made above
# them: the checkout may lie under /tmp. Anything beside them still counts.
declare -A made
bound=()
for path in "${NRV_PROJECT:-}" "${1:-}" "${NRV_BUILD:-}" "$PWD" "${NRV_BOARD_OUT:-}"; do
  [ -n "$path" ] && [ -d "$path" ] || continue
  path=$(cd "$path" && pwd)
  bound+=("$path")
  while path=${path%/*}; [ -n "$path" ]; do made[$path]=1; done
done
board_made() {
  local b
  [ -z "${made[$1]:-}" ] || return 0
  for b in "${bound[@]}"; do
    case "$1" in "$b" | "$b"/*) return 0 ;; esac
  done
  return 1
}
# Folders a fresh board has empty (but for the lock and log folders it makes).
while read -r path; do
  board_made "$path" || left+=("$path")
done < <(find /tmp /tmpfs /var /home/nrv /etc/snmp /dev/shm -xdev -mindepth 1 \
  ! -path /tmpfs/tmp ! -path /var/run ! -path /var/run/lock ! -path /var/tmp ! -path /var/log \
  ! -path /var/log/mgetty ! -path /var/net-snmp ! -path /home/nrv/download ! -path /home/nrv/upload \
  ! -path /var/lock ! -path /var/log/syslog 2>/dev/null)
# The board's own: the simulator's state and logs, the stand-ins' settings.
while read -r path; do
  left+=("$path")
done < <(find /board -mindepth 1 ! -path '/board/boardsim*' ! -path '/board/log*' ! -path /board/standins \
  ! -path /board/standins/uboot.env)
if ipcs -m -s | grep -q '^0x'; then left+=("segment or semaphore: $(ipcs -m -s | grep '^0x' | awk '{ print $1 }' | tr '\n' ' ')"); fi
# Processes besides the board's own (bwrap, board-init, boardsim), the time
# limit and this check.
while read -r pid comm; do
  case $comm in bwrap | board-init | boardsim | timeout | ps) continue ;; esac
  [ "$pid" = $$ ] || left+=("process $pid $comm")
done < <(ps -eo pid=,comm=)

if [ ${#left[@]} -gt 0 ]; then
  echo "factory_state: left by an earlier benchmark:" >&2
  printf '  %s\n' "${left[@]}" >&2
  exit 1
fi
echo "factory_state: the board as a fresh one"
