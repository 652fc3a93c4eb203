#!/bin/bash
# The daemon's jobs to a standard unit: name and configuration bytes (K),
# outputs (O), summary (S) and query (Q), each answered with its own status;
# the handshake's R is sent as "Q" with its argument and is answered with 6,
# never 7, by a standard unit. A query takes a unit's reported state 4 (new)
# back to 1.
set -eu
. "$(dirname "$0")/249-unitbus-lib.sh"

start_units four-standard.scn
start_unitbus 64 1
fetch 1
idle 1
nrvseg set 'unit_status[0]+3436' u8 2 >/dev/null   # output count the daemon took over

job() {  # job UNIT COMMAND STATUS FRAME
  mark_log
  handshake "$1" "$2" >/dev/null || fail "$2 not answered"
  expect_eq "$(bus "$1" 0 u8)" "$3" "status after $2"
  expect_eq "$(answered_since "$1" | tr '\n' ' ')" "$4 " "frame of $2"
  idle "$1"
}

cmd_set 1 1 text11 "NewName   "   # ten characters, sent as they are
cmd_set 1 13 u8 3
cmd_set 1 14 u8 0xA1
job 1 send_k 3 "KNewName   0203A161"

cmd_set 1 376 u8 2; cmd_set 1 56 i32 1               # output 1 digital, on
cmd_set 1 377 u8 1; cmd_set 1 60 i32 -5; cmd_set 1 220 i32 7   # output 2 -5, second value 7
job 1 send_outputs 4 "O02D00010000-7FFB000757"
fetch 1
expect_eq "$(bus 1 488 i32)" 1 "output 1 read back"
expect_eq "$(bus 1 492 i32)" -5 "output 2 read back"
expect_eq "$(bus 1 652 i32)" 7 "second value of output 2 read back"
idle 1

cmd_set 1 12 u8 3
job 1 send_s 5 "S360"

# A unit that reports itself new (state 4) is taken back to 1 by the query.
units 1 state 4
fetch 1
idle 1
expect_eq "$(bus 1 20 u8)" 4 "state of a new unit"
job 1 send_q 6 "Q51"
fetch 1
idle 1
expect_eq "$(bus 1 20 u8)" 1 "state after the query"

cmd_set 1 417 u8 5
mark_log
rc=0
handshake -t 1500 1 send_r >/dev/null 2>&1 || rc=$?
expect_eq "$rc" 3 "R of a standard unit is never answered with 7"
expect_eq "$(bus 1 0 u8)" 6 "status after R"
expect_eq "$(answered_since 1 | tr '\n' ' ')" "Q0455 " "frame of R"
echo "204-unitbus-jobs: ok"
