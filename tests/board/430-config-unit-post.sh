#!/bin/bash
# The unit page's post (page 67) through the board's web server, with
# nrv_main, unitbus and the simulated units of config-pages.scn: a user with
# the change right renames the I/O unit and its first sensor and raises the
# sensor's high limit; the segment shows it, nrv_main saves it in NRV.CFG and
# the name reaches the unit. An operator switches an output and the unit gets
# the request. A view-only user's and the operator's forged fields change
# nothing; a user without rights on the unit and any post in web mode 0 get
# the no-rights page alone. A page printed before another's post takes
# nothing when posted, nor does one whose write-back comes after another's
# post, and a saved form sent again (a reload) says that its settings stand.
# The unit's name, which it reports padded with blanks, is printed without
# them, and the page posted untouched sends no name. A later tab of the
# fan-control unit leaves its switching point and name as another tab or the
# unit itself set them, unless it typed them.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"

start_live
play config-pages.scn 1:2 4:5
nrvseg set general_settings+1 u8 0 >/dev/null  # Celsius
nrvseg set general_settings+5 u8 1 >/dev/null  # pages with actions
# Sensor 1 of unit 1 is a temperature: its limits are quarter degrees.
expect_eq "$(nrvseg get 'unit_config[0]+10' u8)" 10 "sensor 1 of unit 1 is a temperature"

# The I/O unit reports "IO-Rack1" padded to 10 characters.
wait_for "unit 1's name not reported" 30 field_is 'unit_status[0]+0' text11 'IO-Rack1  '
page=$(cfg_page 47 1 1 "$admin_slot")
case "$page" in *'name="p020" size=10 maxlength=10 value="IO-Rack1"'*) ;; *) fail "the name is printed with its blanks" ;; esac
page=$(cfg_post 67 1 1 "$admin_slot" "$(pairs "$page")")
expect_eq "$(done_line "$page")" Saved. "the answer to the page posted untouched"
expect_eq "$(nrvseg get 'set_requests[3]+255' u8) $(nrvseg get 'unit_status[0]+0' text11)" "0 IO-Rack1  " \
  "the name request and the name after the page posted untouched"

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

# Two pages printed together, the first's write-back held by strace until
# the second has posted the warning and low limits ("Saved."): the first's
# high 10 and warning 8 were judged against limits that no longer stand.
# Nothing of it is written: it is refused as stale, names the two limits and
# shows them as typed, and the second's limits stand in their order.
limits() { for at in 1332 1812 1572; do nrvseg get "unit_config[0]+$at" i32; done | xargs; }
before=$(limits)
for try in 1 2 3 4 5; do
  first=$(pairs "$(cfg_page 47 1 1 1)")
  second=$(pairs "$(cfg_page 47 1 1 1)")
  held_write_back nrvget.cgi "$(cfg_query 67 1 1 1)" "$(typed "$first" 'p023=10&p024=8')" && break
  [ "$try" -lt 5 ] || fail "nrvget's read waited for the lock in each of 5 posts: $(cat /tmp/late.trace)"
  # Its read waited for the lock, so the post went through: the limits back.
  read -r high warning low <<<"$before"
  cfg_post 67 1 1 1 "p023=$((high / 4))&p024=$((warning / 4))&p025=$((low / 4))&ok=OK" >/dev/null
done
page=$(cfg_post 67 1 1 1 "$(typed "$second" 'p024=20&p025=15')")
case "$page" in *'id="done">Saved.'*) ;; *) fail "the second page's limits were not saved: $page" ;; esac
wait "$tracer" 2>/dev/null || true
page=$(cat /tmp/late.page)
case "$page" in *'Nothing of this form was taken'*) ;; *) fail "the held post was not refused as stale: $page" ;; esac
case "$page" in *'id="done"'*) fail "the held post says: $(done_line "$page")" ;; esac
for typed_field in 'p023:10' 'p024:8'; do
  case "$page" in *"<a href=\"#refused-${typed_field%:*}\">"*) ;; *) fail "the held post does not name ${typed_field%:*}" ;; esac
  case "$page" in *"name=\"${typed_field%:*}\" size=3 maxlength=3 value=\"${typed_field#*:}\""*) ;;
    *) fail "the held post does not show ${typed_field%:*} as typed" ;; esac
done
expect_eq "$(limits)" "${before%% *} 80 60" "high, warning and low limits after the held post"

# The browser's reload of a "Saved." answer posts the same form again: its
# settings stand, each read as its field reads it (the warning "25,5" as the
# 25 stored), so the answer says so and changes nothing, and never that
# another changed them.
form=$(typed "$(pairs "$(cfg_page 47 1 1 1)")" 'p023=60&p024=25%2C5')
page=$(cfg_post 67 1 1 1 "$form")
case "$(done_line "$page")" in Saved.*) ;; *) fail "the high and warning limits were not saved: $page" ;; esac
page=$(cfg_post 67 1 1 1 "$form")
case "$page" in *'These settings already stand as this form posts them'*) ;; *) fail "the post sent again: $page" ;; esac
case "$page" in *'changed meanwhile'*) fail "the post sent again blames another's change" ;; esac
expect_eq "$(limits)" "240 100 60" "high, warning and low limits after the post sent again"

# Two tabs of the fan-control unit's first sensor, whose switching point
# (p024) and name are the unit's own: what the later tab left as printed
# stays as the other tab or the unit itself changed it; what it typed is
# written. The unit first takes the configuration's switching point, 35 °C
# against its own 30 (on the way the segment shows 35 before the unit has
# it, and the configuration 30 for a moment), and reports it.
took_35() { answers_since 4 | grep -q 'DC+0023'; }
log_mark=0
wait_for "the fan-control unit never reported 35 °C" 60 took_35
wait_for "the fan-control unit's 35 °C not in the segment" 60 field_is 'unit_status[3]+3520' i32 140
wait_for "the configuration never kept 35 °C" 60 field_is 'unit_config[3]+1812' i32 140
two_tabs <<'ROWS'
4 1|p024=32|reports DC\+0020, unit_status[3]+3520 i32 128, unit_config[3]+1812 i32 128|p020=Fan-5|Saved.|^KFan-5|p024=32&p020=Fan-5
4 1|unit output_value 1 34|unit_status[3]+3520 i32 136, unit_config[3]+1812 i32 136|p020=Fan-6|Saved.|^KFan-6|p024=34&p020=Fan-6
4 1|p020=Fan-7|-|p024=33|Saved.|^O01\+0021|p020=Fan-7&p024=33
ROWS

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
