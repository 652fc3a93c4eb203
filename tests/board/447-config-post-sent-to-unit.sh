#!/bin/bash
# A post that sends values on to a unit says so: the power main unit's
# current limits (tab 5) are held by the unit, and its page shows the unit's
# own values, which follow once the unit has taken the request. The answer
# says the change was sent to the unit and is shown once taken; a fresh page
# then shows the values the unit took. A post that sends nothing to a unit
# (a name) says only "Saved.". A cooling device's set points are the unit's
# too: one sent to the master and one to the slave is what the unit reports
# from then on, and what its page shows. A page printed before another tab's
# change, or the unit's own, leaves the values it did not type as they stand;
# one printed in Celsius and posted in Fahrenheit takes nothing. The
# liquid-cooling control word goes back as the unit reports it at the post's
# write-back, with only the post's bits replaced.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"

start_live
play power.scn 1:9 2:18 3:10
nrvseg set general_settings+5 u8 1 >/dev/null
sent='Sent to the unit: this page shows the change once the unit has taken it, within a few seconds.'
# The page's item field and its two current limits (tenths in the unit's items).
form=$(cfg_page 47 3 5 "$admin_slot")
item=$(grep -o 'name="p021" value="[0-9]*"' <<<"$form" | grep -o '[0-9]*"$' | tr -d '"')
[ -n "$item" ] || fail "tab 5 of the power main unit has no item field: $form"
high=$(grep -o 'name="p162"[^>]*value="[^"]*"' <<<"$form" | sed 's/.*value="//; s/"$//')
[ -n "$high" ] || fail "tab 5 shows no current limits: $form"
# Within the printed ranges (high 5...20 A, low 0...10 A), and not the values shown.
new_high=19 new_low=8
[ "$high" != 19.0 ] || new_high=18 new_low=6

page=$(cfg_post 67 3 5 "$admin_slot" "p021=$item&p162=$new_high&p163=$new_low&ok=OK")
expect_eq "$(done_line "$page")" "Saved. $sent" "the answer to limits sent to the unit"
# What the unit took, on a fresh page: the request is taken within seconds.
taken() { cfg_page 47 3 5 "$admin_slot" | grep -q "name=\"p163\"[^>]*value=\"$new_low.0\""; }
wait_for "the unit's low limit never showed $new_low" 30 taken
cfg_page 47 3 5 "$admin_slot" | grep -q "name=\"p162\"[^>]*value=\"$new_high.0\"" ||
  fail "the unit's high limit is not $new_high"

# The same values again send nothing; a name is saved, not sent.
page=$(cfg_post 67 3 5 "$admin_slot" "p021=$item&p162=$new_high&p163=$new_low&p022=Feed-B&ok=OK")
expect_eq "$(done_line "$page")" "Saved." "the answer to a name"

# Two tabs of a page with values the unit holds: outlet 3 of the power
# modules switched off, a strip's warning limit. The later tab, printed
# before, types other fields; what it left as printed stays as the first
# tab changed it, and the live value it did change goes out. The later tab
# posts once the first tab's change shows as the unit reports it, as the
# later tab's operator saw it: output 3 off in the status once the daemon
# took the unit's report (it marks the pages of the group for a reload,
# then publishes the status; in its first two minutes no group is held, so
# the status shows the unit's old value until then), the warning limit of
# slot 8 at 8.0 A in the strip's report.
nrvseg set 'set_requests[7]+259' u8 0 >/dev/null
two_tabs <<'ROWS'
1 1|p152=0|set_requests[7]+259 u8 1,unit_status[0]+3528 i32 0|p134=Fifth&p155=1|Saved. Output 6 (Outlet): switching on sent to the unit.|^J01PDU-Rack1 21|p152=0&p155=1&p134=Fifth
2 9|p165=8|limit_reports[1]+232 i32 80|p022=Feed&p164=14|Saved.|^B01.{96}00000050008C|p165=8.0&p164=14&p022=Feed
ROWS

# The cooling unit: the master's set point (item 0) and the slave's (item 2),
# each on tab 4 of its device. The unit's own log tells what it took and
# reported since the post: its "p" answers with the set point (DA) in hex.
# A second transfer to a unit waits up to 30 s after the first.
play cooling-wireless.scn 1:7 2:6
reported_thrice() { [ "$(answers_since 2 | grep -ac "DA+00$hex")" -ge 3 ]; }
shows_set_point() { cfg_page 47 2 4 "$admin_slot" | grep -q "name=\"p112\" size=3 maxlength=3 value=\"$degrees\""; }
for row in "0 0 40 28 16" "1 2 30 1E 18"; do
  read -r device item degrees hex old <<<"$row"
  nrvseg set 'set_requests[12]+257' u8 "$device" >/dev/null
  mark_log
  page=$(cfg_post 67 2 4 "$admin_slot" "p021=$item&p112=$degrees&ok=OK")
  expect_eq "$(done_line "$page")" "Saved. $sent" "device $device: the answer to a set point"
  wait_for "device $device: the unit did not report $degrees three times" 90 reported_thrice
  expect_eq "$(answers_since 2 | sed -n "/DA+00$hex/,\$p" | grep -ac "DA+00$old")" 0 \
    "device $device: the old set point reported after the new one"
  wait_for "device $device: its page never showed $degrees" 30 shows_set_point
  expect_eq "$(nrvseg get "unit_status[1]+$((3520 + 4 * item))" i32)" $((4 * degrees)) "device $device: item $item"
done

# Two tabs of the master's tab 4 and of the liquid-cooling unit's pump tab:
# a set point changed by the first tab or by the unit itself stays when the
# later tab, printed before, posts the difference.
nrvseg set 'set_requests[12]+257' u8 0 >/dev/null
two_tabs <<ROWS
2 4|p112=30|-|p114=6|Saved. $sent|^O02\+001E0000\+0006|p112=30&p114=6
2 4|unit output_value 1 28|unit_status[1]+3520 i32 112|p114=7|Saved. $sent|^O02\+001C0000\+0007|p112=28&p114=7
1 2|p080=20|-|p081=5|Saved. $sent|^O04\+00140000\+0005|p080=20&p081=5
ROWS

# A page printed in Celsius and posted once the pages show Fahrenheit would
# read its degrees in the other scale ("Stored as"): untouched or with the
# difference typed, it takes nothing and is refused as stale, the typed
# field named.
nrvseg set general_settings+1 u8 0 >/dev/null
form=$(pairs "$(cfg_page 47 2 4 "$admin_slot")")
nrvseg set general_settings+1 u8 1 >/dev/null
before=$(nrvseg dump 'unit_status[1]+3520' 8; nrvseg dump 'set_requests[12]' 420)
for body in "$form" "$(with "$form" p114 9)"; do
  page=$(cfg_post 67 2 4 "$admin_slot" "$body")
  case "$page" in *'id="done"'* | *'Stored as'*) fail "a page printed in Celsius taken in Fahrenheit: $page" ;; esac
  case "$page" in *'Nothing of this form was taken'*) ;; *) fail "the page of the other scale not refused as stale: $page" ;; esac
  expect_eq "$(nrvseg dump 'unit_status[1]+3520' 8; nrvseg dump 'set_requests[12]' 420)" "$before" \
    "set point, difference and request after the page of the other scale"
done
case "$page" in *'<a href="#refused-p114">'*) ;; *) fail "the difference typed on the page of the other scale not named" ;; esac
nrvseg set general_settings+1 u8 0 >/dev/null
# The liquid-cooling unit's control word (item 3: bit 8 automatic mode, bits
# 0..6 the level): a post of the level whose write-back is held until the
# unit has switched itself to manual sends the unit's word with the level
# alone replaced ("+55" and the level in hex: below 256, manual), never the
# automatic mode the post read.
units 1 output_value 4 296
wait_for "the liquid-cooling unit's automatic mode at level 40 never reported" 60 field_is 'unit_status[0]+3532' i32 296
for try in 1 2 3 4 5; do
  level=$((69 + try))
  mark_log
  held_write_back nrvget.cgi "$(cfg_query 67 1 2 "$admin_slot")" "p084=$level&ok=OK" && break
  [ "$try" -lt 5 ] || fail "nrvget's read waited for the lock in each of 5 posts: $(cat /tmp/late.trace)"
done
units 1 output_value 4 40
wait_for "the unit's switch to manual never reported" 60 field_is 'unit_status[0]+3532' i32 40
wait "$tracer" 2>/dev/null || true
expect_eq "$(done_line "$(cat /tmp/late.page)")" "Saved. $sent" "the answer to the level"
sent_manual() { requests_since 1 | grep -Eq "^O04.{27}\+55$(printf '%.2X' "$level")"; }
wait_for "the unit got no O frame with its manual mode and level $level: $(requests_since 1 | grep '^O' | tail -3)" 60 sent_manual
wait_for "the unit never reported level $level in manual mode" 60 field_is 'unit_status[0]+3532' i32 "$level"
echo "447 sent to the unit: ok"
