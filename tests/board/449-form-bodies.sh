#!/bin/bash
# Bodies posted through the board's web server to the configuration page
# (nrvget page 67, the first slot's name p022) and to the rack form
# (nrvstatus page 174, the tag name p2113 of height unit 2). Per row: the
# line the answer gives and what is stored. A form ends with its button: a
# field in the button's place is named as not taken, never "Saved."; a raw
# NUL in a value or a name refuses the body as not read whole; a pair named
# "xinfo" or "xclear" is no button; 2046 bytes are read, 2047 are not.
# A pair that is not taken is named with why, "Saved." is not said, and
# nothing of it is stored, here or elsewhere: codes whose door the form did
# not name, a slot past the unit's (sub-index 99), a number whose digits the
# form reader cut at its room (128 characters in nrvget, 250 in nrvstatus),
# a number too large for its field (never wrapped into 16 bits), a field
# number past 16 bits (p65558 is no p022, p67649 no p2113). A text is cut
# at its field's length in characters as the browser counts them, then
# stored without what may not stand in it ("Tür Süd" keeps its "d"); one
# too long for a field that takes it cut says so. The unit's name and the
# rack texts, which come padded with blanks, posted without them as the
# page prints them, send nothing.
set -eu
. "$(dirname "$0")/lib.sh"

url=http://127.0.0.1:8080
admin=4294967295
fix=tests/web/fixtures
nrvseg fixture tests/web/status.fixture
stand_in_nrv_main
sim/web start
trap 'sim/web stop' EXIT

# The lines of the answers.
saved='<p class="done" id="done">Saved.</p>'
# A change taken by the rack form: the wait page while unitbus sends it.
rack_sent='<p id="wait">The change is being sent to the rack controller. Please wait.'
last='Not taken: a form ends with its button, and this entry came last, after it or in its place.'
unread='The form could not be read whole and was not taken: nothing was changed.'
too_long='The form was too long and was not read: nothing was changed.'
number='Not taken: not a number.'
range='Not taken: outside the range.'
length128='Not taken: more than 128 characters.'
length250='Not taken: more than 250 characters.'
no_field='Not taken: no field of this form has that name.'
no_item='Not taken: the form did not say which door or row this entry belongs to.'
gone='Not taken: the page showed an item that no longer stands here.'
without='Stored without ü, which may not stand here.'
cut='Stored cut to 7 characters. Stored without ü, which may not stand here.'
rack_texts_sent='Sent to the rack controller'

# What each form changes, and the fixture it starts from.
config_page="nrvget.cgi?67010117$admin"
rack_page="nrvstatus.cgi?174010217$admin"
config_stored() { nrvseg get 'unit_config[0]+5153' text21; }
# The rack form hands its change to unitbus in the request record: the mask, then the tag name.
rack_stored() { echo "$(nrvseg get 'vam_request[0]' u32) $(nrvseg get 'vam_request[0]+168' text21)"; }
config_reset() {
  nrvseg set 'unit_config[0]+5153' text21 Zuluft >/dev/null
  nrvseg set 'client_slots[3]+176' u8 0 >/dev/null
}
rack_reset() { nrvseg fixture "$fix/base.fix"; nrvseg fixture "$fix/rack.fix"; }
# Code 7 of both doors of unit 2 (the post names the unit field 06).
access_page="nrvget.cgi?48060117$admin"
access_stored() { echo "$(nrvseg get 'access_table+236' text11) $(nrvseg get 'access_table+324' text11)"; }
access_reset() {
  nrvseg set 'access_table+236' text11 1111 >/dev/null
  nrvseg set 'access_table+324' text11 2222 >/dev/null
}
# The low limit of the first slot, a temperature (40: 10 degrees), between 30 and 40 degrees.
limit_page=$config_page
limit_stored() { nrvseg get 'unit_config[0]+1572' i32; }
limit_reset() {
  nrvseg set 'unit_config[0]+1332' i32 160 >/dev/null
  nrvseg set 'unit_config[0]+1812' i32 120 >/dev/null
  nrvseg set 'unit_config[0]+1572' i32 40 >/dev/null
}
# Sub-index 99: the name of slot 98, where no slot is, and of slot 0.
slot99_page="nrvget.cgi?67019917$admin"
slot99_stored() { echo "$(nrvseg get 'unit_config[0]+7211' text21)|$(config_stored)"; }
slot99_reset() { config_reset; }
# The power of height unit 2 as handed to unitbus: the mask, then the watts.
power_page=$rack_page
power_stored() { echo "$(nrvseg get 'vam_request[0]' u32) $(nrvseg get 'vam_request[0]+600' i32)"; }
power_reset() { rack_reset; }
# Text 1 of the first slot (7 characters).
short_page=$config_page
short_stored() { nrvseg get 'unit_config[0]+7136' text8; }
short_reset() { nrvseg set 'unit_config[0]+7136' text8 '' >/dev/null; }
# The rack text form with the unit's name and the location padded with
# blanks, as the controller reports them: the request's mask and the rename
# request.
texts_page="nrvstatus.cgi?172010117$admin"
texts_stored() { echo "$(nrvseg get 'vam_request[0]' u32) $(nrvseg get 'set_requests[3]+255' u8)"; }
texts_reset() {
  rack_reset
  nrvseg set 'set_requests[3]+255' u8 0 >/dev/null
  nrvseg set 'unit_status[0]' text11 'Rack-A    ' >/dev/null
  nrvseg set 'vam_unit_data[0]+4' text33 "Halle 3$(printf '%25s' '')" >/dev/null
}

# post PATH BODY: the answer to BODY, its backslash escapes (\0) as bytes;
# {N} in it stands for a pair of no meaning that makes the body N bytes,
# {0xN} for N zeros.
post() {
  local body=$2 size=0 pad
  while [[ $body =~ \{0x([0-9]+)\} ]]; do
    body=${body/"${BASH_REMATCH[0]}"/$(printf "%0${BASH_REMATCH[1]}d" 0)}
  done
  if [[ $body =~ \{([0-9]+)\} ]]; then size=${BASH_REMATCH[1]}; fi
  printf '%b' "${body/\{$size\}/}" >/tmp/form.body
  if [ "$size" -gt 0 ]; then
    pad=$(head -c $((size - $(stat -c %s /tmp/form.body) - 5)) /dev/zero | tr '\0' x)
    pad="pad=$pad&"
    printf '%b' "${body/\{$size\}/"$pad"}" >/tmp/form.body
    expect_eq "$(stat -c %s /tmp/form.body)" "$size" "padded body"
  fi
  curl -sS --max-time "$(hang_limit 60)" -H "Origin: $url" --data-binary @/tmp/form.body "$url/$1"
}

# Rows: form|body|line (saved, sent, last, unread, too-long, the note of a
# pair not taken, or none when no pair named a field)|what is stored.
while IFS='|' read -r form body line want; do
  what="$form: $body"
  "${form}_reset"
  page_url=${form}_page
  page=$(post "${!page_url}" "$body")
  case $line in
    saved) wanted=$saved ;;
    sent) wanted=$rack_sent ;;
    last) wanted=$last ;;
    unread) wanted=$unread ;;
    too-long) wanted=$too_long ;;
    number) wanted=$number ;;
    range) wanted=$range ;;
    length128) wanted=$length128 ;;
    length250) wanted=$length250 ;;
    no-field) wanted=$no_field ;;
    no-item) wanted=$no_item ;;
    gone) wanted=$gone ;;
    without) wanted=$without ;;
    cut) wanted=$cut ;;
    texts-sent) wanted=$rack_texts_sent ;;
    none) wanted='' ;;
  esac
  case "$page" in *"$wanted"*) ;; *) fail "$what: no line '$wanted': $page" ;; esac
  case $line in saved | sent | texts-sent | without | cut) ;; *) case "$page" in *'Saved.'* | *'sent to the'*) fail "$what: answered a save" ;; esac ;; esac
  expect_eq "$("${form}_stored")" "$want" "$what: stored"
  expect_eq "$(nrvseg get 'client_slots[3]+176' u8)" 0 "$what: the information view"
  expect_eq "$(nrvseg get 'set_requests[3]+321' u8)" 0 "$what: the clear request of height unit 2"
done <<'ROWS'
config|p022=Rack1&ok=OK|saved|Rack1
config|p022=Rack1|last|Zuluft
config|ok=OK&p022=Rack1|last|Zuluft
config|p022=NU\0L12&ok=OK|unread|Zuluft
config|p022\0zz=Rack1&ok=OK|unread|Zuluft
config|xinfo=1&p022=Rack1&ok=OK|saved|Rack1
config|p022=Rack1&{2046}ok=OK|saved|Rack1
config|p022=Rack1&{2047}ok=OK|too-long|Zuluft
access|p021=0&p056=4498-4498&ok=OK|saved|4498-4498 2222
access|p021=%2B1&p056=4498-4498&ok=OK|saved|1111 4498-4498
access|p056=4498-4498&ok=OK|no-item|1111 2222
access|p021=&p056=4498-4498&ok=OK|number|1111 2222
access|p021=-1&p056=4498-4498&ok=OK|range|1111 2222
access|p021=abc&p056=4498-4498&ok=OK|number|1111 2222
access|p021=+1&p056=4498-4498&ok=OK|number|1111 2222
access|p021=1.5&p056=4498-4498&ok=OK|range|1111 2222
access|p021=0x1&p056=4498-4498&ok=OK|number|1111 2222
access|p021=99999999999&p056=4498-4498&ok=OK|range|1111 2222
slot99|p022=Range&ok=OK|gone||Zuluft
config|p65558=Range&ok=OK|no-field|Zuluft
config|x022=Rack1&p998=1&ok=OK|none|Zuluft
config|p0000022x=Range&ok=OK|no-field|Zuluft
config|p022=K%C3%BChlraum+S%C3%BCd+Eingang&ok=OK|without|Khlraum Sd Eingang
short|p021=0&p031=T%C3%BCr+S%C3%BCd&ok=OK|without|Tr Sd
short|p021=0&p031=T%C3%BCr+S%C3%BCd+Nord&ok=OK|cut|Tr Sd
limit|p025={0x127}2&ok=OK|saved|8
limit|p025={0x260}2&ok=OK|length128|40
rack|p2113=srv-beta&end=1|sent|8 srv-beta
rack|p2113=srv-beta|last|0 
rack|end=1&p2113=srv-beta|last|0 
rack|p2113=srv\0beta&end=1|unread|0 
rack|p2113\0z=srv-beta&end=1|unread|0 
rack|xclear=1&p2113=srv-beta&end=1|sent|8 srv-beta
rack|p2113=srv-beta&{2046}end=1|sent|8 srv-beta
rack|p2113=srv-beta&{2047}end=1|too-long|0 
power|p2125=500&end=1|sent|32768 500
power|p2125=70000&end=1|range|0 0
power|p2125={0x249}7&end=1|sent|32768 7
power|p2125={0x260}7&end=1|length250|0 0
rack|p67649=srv-beta&end=1|no-field|0 
rack|x2113=srv-beta&p9999=1&end=1|none|0 
rack|p2113=K%C3%BChlraum+S%C3%BCd+Eingang&end=1|without|8 Khlraum Sd Eingang
texts|p2106=Rack-A&p2100=Halle+3&end=1|saved|0 0
texts|p2106=Rack-A&p2100=Halle+37&end=1|texts-sent|2147483648 0
texts|p2106=Rack-AB&p2100=Halle+3&end=1|saved|0 1
ROWS
echo "449 form bodies: ok"
