#!/bin/bash
# The unit page's post (page 67) through the board's web server, with
# nrv_main, unitbus and the simulated units of config-pages.scn: a user with
# the change right renames the I/O unit and its first sensor and raises the
# sensor's high limit; the segment shows it, nrv_main saves it in NRV.CFG and
# the name reaches the unit. An operator switches an output and the unit gets
# the request. A view-only user's and the operator's forged fields change
# nothing; a user without rights on the unit and any post in web mode 0 get
# the no-rights page alone. A page printed before another's post takes
# nothing when posted.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"

start_live
play config-pages.scn 1:2
nrvseg set general_settings+1 u8 0 >/dev/null  # Celsius
nrvseg set general_settings+5 u8 1 >/dev/null  # pages with actions
# Sensor 1 of unit 1 is a temperature: its limits are quarter degrees.
expect_eq "$(nrvseg get 'unit_config[0]+10' u8)" 10 "sensor 1 of unit 1 is a temperature"

# User 1 may change unit 1.
grant 1 1 3
mark_log
page=$(cfg_post 67 1 1 1 'p020=Rack7web&p022=Inlet-west&p023=60&ok=OK')
case "$page" in *'value="Inlet-west"'*) ;; *) fail "the page after the post lacks the new sensor name" ;; esac
expect_eq "$(nrvseg get 'unit_config[0]+5153' text21)" Inlet-west "sensor name in the segment"
expect_eq "$(nrvseg get 'unit_config[0]+1332' i32)" 240 "high limit of 60 degrees in quarters"
# Text in a number field is refused and shown again as typed, with its note.
page=$(cfg_post 67 1 1 1 'p023=12abc&ok=OK')
case "$page" in *'name="p023" size=3 maxlength=3 value="12abc"'*) ;; *) fail "the refused limit is not shown as typed" ;; esac
case "$page" in *'id="refused-p023">Not taken: not a number.'*) ;; *) fail "the refused limit has no note" ;; esac
# The line under the heading names it, with a link to the note.
case "$page" in *'<a href="#refused-p023">High limit</a>'*) ;; *) fail "the line under the heading does not name the refused limit" ;; esac
expect_eq "$(nrvseg get 'unit_config[0]+1332' i32)" 240 "high limit after text in its field"
saved() { [ "$(file_int /home/hb2/NRV.CFG 1348)" = 240 ] && [ "$(file_text /home/hb2/NRV.CFG 5169 21)" = Inlet-west ]; }
wait_for "NRV.CFG lacks the limit and the name: $(file_int /home/hb2/NRV.CFG 1348)" 30 saved
wait_for "name request not taken" 30 field_is 'set_requests[3]+255' u8 0
expect_eq "$(nrvseg get 'unit_status[0]+0' text11)" Rack7web "unit name"
name_sent() { requests_since 1 | grep -q '^KRack7web'; }
wait_for "the unit got no K request with the name: $(requests_since 1 | tail -5)" 30 name_sent

# Two pages of the same tab, as two browser tabs or two operators hold
# them: one raises the high limit ("Saved."), then the other, printed
# before, lowers the low limit. Nothing of the second is taken: it says so,
# names the low limit alone, and the high limit stays. Its answer, the page
# as it stands, posted again takes the low limit.
pairs() { printf '%s' "$1" > /tmp/page.html; python3 "$live_root/tests/web/config/form_pairs.py" /tmp/page.html | cut -f2; }
with() { echo "$1" | sed "s/\(^\|&\)$2=[^&]*/\1$2=$3/"; }
first=$(pairs "$(cfg_page 47 1 1 1)")
second=$(pairs "$(cfg_page 47 1 1 1)")
case "$first" in p999=*) ;; *) fail "the form carries no stamp ahead of its fields: $first" ;; esac
page=$(cfg_post 67 1 1 1 "$(with "$first" p023 80)")
case "$page" in *'id="done">Saved.'*) ;; *) fail "the first page's post was not saved" ;; esac
page=$(cfg_post 67 1 1 1 "$(with "$second" p025 3)")
expect_eq "$(nrvseg get 'unit_config[0]+1332' i32)" 320 "the first page's high limit stays"
[ "$(nrvseg get 'unit_config[0]+1572' i32)" != 12 ] || fail "the stale page's low limit was stored"
case "$page" in *'Nothing of this form was taken'*) ;; *) fail "the stale post does not say that nothing was taken" ;; esac
case "$page" in *'<a href="#refused-p025">'*) ;; *) fail "the stale post does not name the low limit" ;; esac
case "$page" in *'#refused-p023'*) fail "the stale post names the high limit, which its operator did not type" ;; esac
case "$page" in *'id="done"'*) fail "the stale post says it was saved" ;; esac
page=$(cfg_post 67 1 1 1 "$(pairs "$page")")
case "$page" in *'id="done">Saved.'*) ;; *) fail "the answer posted again was not saved" ;; esac
expect_eq "$(nrvseg get 'unit_config[0]+1572' i32) $(nrvseg get 'unit_config[0]+1332' i32)" "12 320" "both limits"

# User 2 may operate unit 1: output 2 (the type-9 output) is switched on.
grant 2 1 4
expect_eq "$(nrvseg get 'unit_status[0]+3524' i32)" 0 "output 2 before"
mark_log
cfg_post 67 1 2 2 'p021=1&p103=1&ok=OK' >/dev/null
wait_for "output request not taken" 30 field_is 'set_requests[3]+201' u8 0
# The unit's output frame: three outputs, the second with value 1.
switched() { requests_since 1 | grep -q '^O03D00000000D0001'; }
wait_for "the unit got no O frame with output 2 on: $(requests_since 1 | tail -5)" 30 switched

# The information view is toggled in place.
state=$(nrvseg get 'client_slots[3]+176' u8)
cfg_post 67 1 1 "$admin_slot" 'info=x' >/dev/null
expect_eq "$(nrvseg get 'client_slots[3]+176' u8)" $((state ^ 1)) "page state after info"
cfg_post 67 1 1 "$admin_slot" 'info=x' >/dev/null

# Forged posts: nothing of unit 1 changes. The configuration is saved and
# settled first, so that its change mark is 0 on both sides.
wait_for "change mark not settled" 30 field_is 'unit_config[0]+0' u8 0
unit1() { nrvseg dump 'unit_config[0]' 8100; nrvseg dump 'set_requests[3]' 420; nrvseg get 'unit_status[0]+0' text11; }
forged='p020=Forged&p022=Forged&p023=20&p021=1&p033=1&p107=5&ok=OK'
grant 3 1 1
grant 4 2 7
before=$(unit1)
for who in "3:view-only" "2:operator"; do
  page=$(cfg_post 67 1 1 "${who%%:*}" "$forged")
  case "$page" in *'You have no rights for this page'*) fail "${who#*:}: refused, but may see the unit" ;; esac
  case "$page" in *'value="Inlet-west"'*) ;; *) fail "${who#*:}: the unit page does not come back" ;; esac
  expect_eq "$(unit1)" "$before" "unit 1 after the ${who#*:} post"
done
for form in 'p021=1&p103=0&ok=OK' 'remove=1' 'progmode=1'; do
  cfg_post 67 1 1 3 "$form" >/dev/null
  expect_eq "$(unit1)" "$before" "unit 1 after the view-only $form"
done
refused "$(cfg_post 67 1 1 4 "$forged")" "user with rights on unit 2 only"
expect_eq "$(unit1)" "$before" "unit 1 after the post of a user without rights on it"
nrvseg set general_settings+5 u8 0 >/dev/null
refused "$(cfg_post 67 1 1 "$admin_slot" "$forged")" "administrator in web mode 0"
refused "$(cfg_post 67 1 1 1 "$forged")" "user 1 in web mode 0"
expect_eq "$(unit1)" "$before" "unit 1 after the posts in web mode 0"
nrvseg set general_settings+5 u8 1 >/dev/null
echo "430-config-unit-post: ok"
