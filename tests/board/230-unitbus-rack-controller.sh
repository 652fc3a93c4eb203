#!/bin/bash
# A rack RFID controller on line 1 (the simulator's), a standard unit on line
# 2, unitbus and the handshake program in the daemon's place. The controller
# is identified (L, V, X), polled (A), its tags read in four N exchanges each;
# a tag inserted at run time is read, acknowledged (Q) and its position
# written back (W); LED (S) and rack description (U) requests are served and
# cleared; a removed tag is acknowledged and cleared; the reset by 123 is
# taken at the next answer.
set -eu
. "$(dirname "$0")/249-unitbus-lib.sh"

start_units rack.scn
# The daemon's configuration knows this controller (a new serial starts its tables over).
nrvseg set 'unit_config[0]+4' u32 3001
start_unitbus

# One exchange: every answer but l answers the daemon's command (v without
# completing it: X follows).
cycle() { idle 1; fetch 1; }
# until_true TRIES 'CONDITION': cycles until the condition holds.
until_true() {
  for _ in $(seq "$1"); do eval "$2" && return 0; cycle; done
  eval "$2" || fail "not reached after $1 exchanges: $2"
}
vam() { nrvseg get "vam_unit_data[0]+$1" "$2"; }
tag_type() { bus 1 $((22 + $1)) u8; }   # height unit index
tag_state() { bus 1 $((324 + $1)) u8; }
flags() { nrvseg get 'vam_request[0]+0' u32; }
# Request bodies of unit 1 since the mark, checksums off, on one line.
sent() { commanded_since 1 | sed 's/..$//' | tr '\n' ' '; }
# After v the identification goes on with X: versions_asked
# requests|requests_since waits for it.
versions_asked() { "$1" 1 | grep -q '^X'; }
# acknowledge: the web client asks to acknowledge the tag of height unit 4
# (client slot 3: set_requests[0*9+3]) and the daemon sends handshake Q; the
# answer q reports 2, so the request byte shows when it is done.
acknowledge() {
  nrvseg set 'set_requests[3]+323' u8 1
  mark_log
  cmd_set 1 0 u8 6
  nrvseg wait 'set_requests[3]+323' u8 0 "$(hang_limit 5)" >/dev/null || fail "acknowledgement not answered"
}

fetch 1
fetch 2
wait_for "versions not asked for: $(requests 1 | tr '\n' ' ')" 10 versions_asked requests
expect_eq "$(requests 1 | grep -v '^I' | cut -c1 | head -4 | tr -d '\n')" LLVX "identification, texts, versions"
expect_eq "$(bus 1 1 u8)" 15 "unit type"
expect_eq "$(bus 1 21 u8)" 42 "height units from 126 holes"
expect_eq "$(bus 1 3 text11)" "Rack-A1   " "name"
expect_eq "$(bus 1 16 i32)" 3001 "serial"
expect_eq "$(vam 4 text33)" "Data centre North               " "location"
expect_eq "$(vam 153 text9)" "C-07    " "rack number"
expect_eq "$(vam 162 text7)" 150324 "production date"
expect_eq "$(vam 188 i32)" 3001 "antenna version"
expect_eq "$(bus 2 16 i32)" 4712 "the standard unit beside it"

# The two tags present at start: hole 3 (height unit 1) and 27 (height unit 9).
mark_log
until_true 12 '[ "$(tag_type 8)" = 38 ]'
expect_eq "$(sent)" "A01 N03FF04 N033232 N03643B N039F30 A01 N1BFF04 N1B3232 N1B643B N1B9F30 " \
  "four reads per tag"
expect_eq "$(tag_state 0) $(tag_state 8)" "4 4" "tags present at start"
expect_eq "$(vam $((316 + 17 * 8)) text17)" E004015000000002 "identifier of the second tag"
expect_eq "$(vam $((1576 + 21 * 0)) text21)" "Core switch         " "name of the first tag"
expect_eq "$(vam $((27376 + 4 * 0)) i32)" 120 "power of the first tag"
expect_eq "$(vam $((1516 + 8)) u8)" 4 "device class of the second tag"

# A tag inserted at run time (hole 12: height unit 4) is read and reported with event 1.
units 1 tag 12 insert E004015000000003 name=New_server units=1
until_true 10 '[ "$(tag_state 3)" = 1 ]'
expect_eq "$(tag_type 3)" 38 "inserted tag as sensor type 38"
acknowledge
sleep 0.1  # the bus image of the tick that evaluated q
expect_eq "$(sent)" "Q0C0126 " "acknowledgement request"
expect_eq "$(tag_state 3)" 4 "acknowledged tag"
cycle
expect_eq "$(requests_since 1 | grep -c '^W0C3201')" 1 "position written into the tag"
expect_eq "$(flags)" 0 "write request cleared"

# LED request: S, then the bits are gone.
mark_log
nrvseg set 'vam_request[0]+0' u32 0x10000000
cycle
expect_eq "$(sent | cut -c1-5)" S0001 "LED request"
expect_eq "$(flags)" 0 "LED bits cleared"
# Rack description: U, then a new identification.
nrvseg set 'vam_request[0]+4' text33 "Moved"
nrvseg set 'vam_request[0]+0' u32 0x80000000
mark_log
cycle
cycle
wait_for "versions not asked for: $(sent)" 10 versions_asked requests_since
expect_eq "$(sent | cut -c1-6)" UMoved "rack description"
expect_eq "$(sent | tr ' ' '\n' | cut -c1 | tr -d '\n')" ULVX "then a new identification"
expect_eq "$(flags)" 0 "description bit cleared"

# A removed tag: 240 (state 2), acknowledged with mode 2, then cleared.
units 1 tag 12 remove
until_true 5 '[ "$(tag_state 3)" = 2 ]'
acknowledge
sleep 0.1
expect_eq "$(sent)" "Q0C0226 " "acknowledgement of a removed tag"
expect_eq "$(tag_type 3) $(tag_state 3)" "1 0" "removed tag cleared"
expect_eq "$(vam $((316 + 17 * 3)) text17)" "" "identifier cleared"

# The daemon's reset request is taken at the next answer.
nrvseg set 'ext_unit_data[0]+1408' u32 123
cycle
expect_eq "$(nrvseg get 'ext_unit_data[0]+1408' u32)" 0 "reset request taken"
echo "230-unitbus-rack-controller: ok"
