#!/bin/bash
# nrv_main reads options.nrv at start, keeps the date and time texts ticking,
# builds the TZ rule, and sets the clock on a page's request: date, then the
# RTC written and read back.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

printf '# installation switches\naccess_eight_eyes = 200\nfeig_rfid=1\nunknown = 5\n' > /home/nrv/upload/options.nrv
start_nrv_main
out=/board/log/nrv_main.out
grep -q 'Opt 1 \[access_eight_eyes = 120\]' $out || fail "no option line 1: $(cat $out)"
grep -q 'Opt 10 \[feig_rfid = 1\]' $out || fail "no option line 10"
grep -q 'Setting up clock' $out || fail "no clock line"
expect_eq "$(nrvseg get system_state+311 u8)" 120 "access_eight_eyes"
expect_eq "$(nrvseg get system_state+312 u8)" 1 "kaba_mpr from feig_rfid"
expect_eq "$(nrvseg get system_state+320 u8)" 1 "feig_rfid"
expect_eq "$(grep -c '^hwclock -su' /board/log/calls)" 1 "RTC reads at start"

# The texts tick with the system clock; the TZ rule is built on the first pass.
wait_for "no TZ text" 10 field_is system_state+257 text50 'GMT0:00DST,M3.5.0,M10.5.0'
expect_eq "$(nrvseg get system_state+307 u8)" 1 "TZ set"
first=$(nrvseg get system_state+137 text9)
wait_for "time text does not tick (still $first)" 5 \
  bash -c "[ \"\$($NRV_BIN/nrvseg get system_state+137 text9)\" != '$first' ]"
expect_eq "$(nrvseg get system_state+126 text11)" "$(date -u +%d.%m.%Y)" "date text"

# A clock request of the pages' slot: date and time given.
nrvseg set 'client_slots[3]+2' text11 24.12.2026 >/dev/null
nrvseg set 'client_slots[3]+13' text9 18:30:05 >/dev/null
nrvseg set 'client_slots[3]+22' u8 3 >/dev/null
set_chain() { sed -n '/^date 1224/,$p' /board/log/calls | grep -E '^(date|hwclock)' | head -3 | tr '\n' '|'; }
chain_done() { [ "$(set_chain)" = "date 122418302026.05|hwclock -wu|hwclock -su|" ]; }
wait_for "clock set chain: $(set_chain)" 10 chain_done
expect_eq "$(nrvseg get 'client_slots[3]+22' u8)" 0 "clock_set taken"

# A bad date runs nothing.
calls_before=$(wc -l < /board/log/calls)
nrvseg set 'client_slots[3]+2' text11 31.13.2026 >/dev/null
nrvseg set 'client_slots[3]+22' u8 1 >/dev/null
wait_for "bad request not taken" 15 field_is 'client_slots[3]+22' u8 0
sleep 0.5
[ -z "$(tail -n +$((calls_before + 1)) /board/log/calls | grep '^date')" ] || fail "a bad date ran date"
echo "130-clock-options: ok"
