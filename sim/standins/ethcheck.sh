#!/bin/bash
# Stand-in for the board's Ethernet check script: records its call and leaves
# the link lines in /tmpfs/tmp/eth.log, taken from /board/standins/eth.log
# when a test wrote one, else a link up at 100 Mb/s, full duplex, negotiated.
# One write per line: programs started together must not mix their lines.
printf -v args ' %q' "$@"
printf '%s\n' "${0##*/}$args" >> /board/log/calls
if [ -f /board/standins/eth.log ]; then
  cp /board/standins/eth.log /tmpfs/tmp/eth.log
else
  printf 'yes\n100\nFull\non\n' > /tmpfs/tmp/eth.log
fi
