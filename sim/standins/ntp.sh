#!/bin/bash
# Stand-in for ./ntp.sh SERVER1 SERVER2: records its call in /board/log/calls,
# waits /board/standins/ntp.delay seconds (default 0) and writes the line of
# /board/standins/ntp.status (default "NTP OK") to /tmp/ntp.status.
# One write per line: programs started together must not mix their lines.
printf -v args ' %q' "$@"
printf '%s\n' "${0##*/}$args" >> /board/log/calls
delay=$(cat /board/standins/ntp.delay 2>/dev/null || echo 0)
case "$delay" in ''|*[!0-9.]*) delay=0 ;; esac
sleep "$delay"
status=$(cat /board/standins/ntp.status 2>/dev/null || echo "NTP OK")
printf '%s\n' "$status" > /tmp/ntp.status
