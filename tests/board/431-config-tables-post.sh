#!/bin/bash
# The access, combination and logic posts (pages 48, 49 and 71) through the
# board's web server, with nrv_main, unitbus and the simulated units of
# config-pages.scn: the administrator's door code lands in NRV.ACC, a
# combination in NRV.CMB with its listing rewritten, a shutdown server in
# NRV.CMB with the servers' listing rewritten, and the test button sets its
# byte. A view-only user's forged posts, and any post in web mode 0, get the
# no-rights page alone and change none of the tables.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"

start_live
play config-pages.scn 1:2 2:3
nrvseg set general_settings+5 u8 1 >/dev/null
download=/home/nrv/download

# The forms post with the unit field raised by 4 (06: unit 2; 05 for the
# logic page, which has no unit).
# Door 1 of unit 2: code 3 with both reader boxes.
cfg_post 48 6 1 "$admin_slot" 'p021=0&p052=4711&p062=0&p062=1&ok=1' >/dev/null
expect_eq "$(nrvseg get 'access_table+196' text11)" 4711 "code 3 of door 1 of unit 2 in the segment"
acc_saved() { [ "$(file_text /home/hb2/NRV.ACC 212 10)" = 4711 ] && [ "$(file_bytes /home/hb2/NRV.ACC 274 1)" = 3 ]; }
wait_for "NRV.ACC lacks the code: '$(file_text /home/hb2/NRV.ACC 212 10)' flags $(file_bytes /home/hb2/NRV.ACC 274 1)" 30 acc_saved

# Combination row 41 (unit 2, output 2): sensor 1 of unit 1 in state 4, OR.
touch /tmp/before-combination
sleep 1
cfg_post 49 6 2 "$admin_slot" 'p021=41&S1=29&M1=04&L1=01&ok=1' >/dev/null
row41() { for i in 0 1 2 6; do nrvseg get "combinations[41]+$i" u8; done | xargs; }
expect_eq "$(row41)" "1 1 4 1" "condition 1 and L1 of row 41 in the segment"
cmb_saved() { [ "$(file_bytes /home/hb2/NRV.CMB 836 3) $(file_bytes /home/hb2/NRV.CMB 842 1)" = "1 1 4 1" ]; }
wait_for "NRV.CMB lacks row 41: $(file_bytes /home/hb2/NRV.CMB 836 7)" 30 cmb_saved
wait_for "combination.log not rewritten" 30 test "$download/combination.log" -nt /tmp/before-combination

# Server 4 of logic group 3.
touch /tmp/before-server
sleep 1
cfg_post 71 5 3 "$admin_slot" 'p2003=ups-east&p2013=10.1.2.3&p2023=6010&p2043=1&ok=1' >/dev/null
server=$((16 + 3200 + 80 + 44 * 23))
srv_saved() {
  [ "$(file_text /home/hb2/NRV.CMB "$server" 21)" = ups-east ] &&
    [ "$(file_text /home/hb2/NRV.CMB $((server + 21)) 17)" = 10.1.2.3 ] &&
    [ "$(file_bytes /home/hb2/NRV.CMB $((server + 38)) 3)" = "122 23 1" ]
}
wait_for "NRV.CMB lacks the server: $(file_text /home/hb2/NRV.CMB "$server" 21)" 30 srv_saved
wait_for "sd_combination.log not rewritten" 30 test "$download/sd_combination.log" -nt /tmp/before-server

# The test button sets its byte and nothing else.
cfg_post 71 5 3 "$admin_slot" 'p2003=other&test=t' >/dev/null
expect_eq "$(nrvseg get 'client_slots[3]+385' u8)" 1 "test request"
expect_eq "$(nrvseg get "shutdown_servers+$((44 * 23))" text21)" ups-east "server name after the test button"

# Forged posts: the tables stay as they are.
nrvseg set 'client_slots[3]+385' u8 0 >/dev/null
grant 3 2 1
before=$(config_tables)
check_refused() {
  refused "$(cfg_post 48 6 1 "$1" 'p021=0&p052=9999&p062=0&ok=1')" "$2: page 48"
  refused "$(cfg_post 49 6 2 "$1" 'p021=41&S1=00&L1=00&ok=1')" "$2: page 49"
  refused "$(cfg_post 71 5 3 "$1" 'p2003=forged&p2043=1&ok=1')" "$2: page 71"
  refused "$(cfg_post 71 5 3 "$1" 'test=t')" "$2: test button"
  expect_eq "$(config_tables)" "$before" "tables after the $2 posts"
}
check_refused 3 "view-only user"
# The door codes are secrets: the view-only user does not see them.
page=$(cfg_page 48 2 1 3)
refused "$page" "view-only user: access page"
case "$page" in *4711*|*5806*) fail "the view-only user sees door codes" ;; esac
nrvseg set general_settings+5 u8 0 >/dev/null
check_refused "$admin_slot" "administrator in web mode 0"
nrvseg set general_settings+5 u8 1 >/dev/null
echo "431-config-tables-post: ok"
