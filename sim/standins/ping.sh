#!/bin/bash
# Stand-in for the board's ping script: records its call, pings the address
# once (the host's ping, one second at most) and leaves "0" (answered) or "1"
# in /tmpfs/tmp/ping.log, where nrv_main reads it.
# One write per line: programs started together must not mix their lines.
printf -v args ' %q' "$@"
printf '%s\n' "${0##*/}$args" >> /board/log/calls
if ping -c 1 -W 1 -- "${1:-}" >/dev/null 2>&1; then result=0; else result=1; fi
echo "$result" > /tmpfs/tmp/ping.log
