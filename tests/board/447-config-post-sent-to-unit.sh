#!/bin/bash
# A post that sends values on to a unit says so: the power main unit's
# current limits (tab 5) are held by the unit, and its page shows the unit's
# own values, which follow once the unit has taken the request. The answer
# says the change was sent to the unit and is shown once taken; a fresh page
# then shows the values the unit took. A post that sends nothing to a unit
# (a name) says only "Saved.".
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"

start_live
play power.scn 3:10
nrvseg set general_settings+5 u8 1 >/dev/null
sent='Sent to the unit: this page shows the change once the unit has taken it, within a few seconds.'
done_line() { grep -o '<p class="done" id="done">[^<]*' <<<"$1" | sed 's/.*">//'; }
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
echo "447 sent to the unit: ok"
