#!/bin/bash
# The status pages of the other unit kinds from fixtures, each compared with
# its reviewed golden page (tests/web/golden) and checked as HTML; then the
# rack post: what it stores, what it refuses, and a busy word left set.
# NRV_GOLDEN_UPDATE=1 prints each page as a line "=== NAME BASE64" instead of
# comparing, for review before it replaces a golden page.
# Argument: the part to run (see scenario_parts below), all by default.
set -eu
. "$(dirname "$0")/lib.sh"
scenario_parts "${1:-all}" unit-pages power-pages rack-pages rack-post rack-texts stale-forms on-the-way refusals

src=$(pwd)
fix=$src/tests/web/fixtures
gold=$src/tests/web/golden
admin=4294967295
cgi() { (cd /home/hb2/web && ${NRV_EMULATOR:-} ./nrvstatus.cgi "$@"); }
post() { printf '%s' "$2" | REQUEST_METHOD=POST CONTENT_LENGTH=${#2} HTTP_HOST=hb2 HTTP_ORIGIN=http://hb2 cgi "$1"; }
load() { nrvseg fixture "$fix/base.fix"; nrvseg fixture "$fix/$1.fix"; }
nrvseg fixture "$fix/base.fix"
stand_in_nrv_main

# golden NAME QUERY: the page of the loaded fixture against NAME.html.
golden() {
  local out=/tmp/$1.html
  # The page without its header lines (up to the first empty line).
  cgi "$2" | sed '1,/^$/d' > "$out"
  if [ -n "${NRV_GOLDEN_UPDATE:-}" ]; then echo "=== $1 $(base64 -w0 "$out")"; fi
  [ -n "${NRV_GOLDEN_UPDATE:-}" ] || cmp -s "$out" "$gold/$1.html" || { diff -u "$gold/$1.html" "$out" | head -40 >&2; fail "$1 differs from its golden page"; }
  xmllint --html --noout "$out" 2>/tmp/lint || true
  [ ! -s /tmp/lint ] || { cat /tmp/lint >&2; fail "$1 is not clean HTML"; }
}

# Every page for a golden update, whatever the part.
[ -z "${NRV_GOLDEN_UPDATE:-}" ] || scenario_part=all
if in_part unit-pages; then
load access; golden access "111010117$admin"
load cooling; golden cooling "114011817$admin"
expect_eq "$(nrvseg get 'set_requests[3]+257' u8)" 1 "device chosen by index field 18"
golden cooling-missing-device "114012017$admin"
expect_eq "$(nrvseg get 'set_requests[3]+257' u8)" 0 "device 3 of three falls back to the master"
load liquid; golden liquid "115010117$admin"
load supply; nrvseg set general_settings+6 u8 2; nrvseg set general_settings+7 u8 2; golden supply-two "180050117$admin"
nrvseg set general_settings+7 u8 0; golden supply-one "180050117$admin"
nrvseg set general_settings+6 u8 0; golden supply-none "181050117$admin"
load wl32; golden wl32-vertical "129010117$admin"
nrvseg set user_table+1168 u32 0x10000; golden wl32-horizontal "129010117$admin"
load wl32; nrvseg set 'unit_config[0]+9' u8 23; golden wl32-devices "131210617$admin"
fi
if in_part power-pages; then
for t in 8 9 10 12 13 17 18 19 20 22; do
  load power; nrvseg set 'unit_config[0]+9' u8 $t
  golden "power-$t" "$((108 + t))010117$admin"
done
fi
if in_part rack-pages; then
load rack
golden rack-main "123010217$admin"
golden rack-picture "170010217$admin"
golden rack-texts "171010217$admin"
golden rack-detail "173010217$admin"
golden rack-detail-next "175010217$admin"
expect_eq "$(nrvseg get 'set_requests[3]+319' u8)" 2 "page 175 switches to the third variant"
cgi "176010217$admin" > /dev/null
golden rack-list "170010217$admin"
fi
[ -z "${NRV_GOLDEN_UPDATE:-}" ] || exit 0

if in_part rack-post; then
# The rack post: rack units 3 -> 2 with tag offset 2 keeps the offset; the
# tag name does not count for the wait; two counted fields wait 6 s.
load rack
page=$(post "174010217$admin" 'p2113=srv-beta&p2114=2&p2125=500&end=1')
case "$page" in *'content="6; URL=nrvstatus.cgi?173010217'*) ;; *) fail "no wait page of 6 s" ;; esac
expect_eq "$(nrvseg get 'vam_request[0]' u32)" 32780 "mask of tag name, rack units and power"
expect_eq "$(nrvseg get 'vam_request[0]+162' u8)" 1 "height unit index"
expect_eq "$(nrvseg get 'vam_request[0]+165' u8)" 2 "rack units"
expect_eq "$(nrvseg get 'vam_request[0]+168' text21)" srv-beta "tag name"
expect_eq "$(nrvseg get 'vam_request[0]+364' text33)" "Datenbank <prod>" "unchanged fields go along"
expect_eq "$(nrvseg get 'vam_unit_data[0]' u32)" 0 "busy word after the post"
load rack
post "174010217$admin" 'p2114=1&end=1' | grep -q 'content="6;' || fail "reset of the tag offset counts twice"
expect_eq "$(nrvseg get 'vam_request[0]' u32)" 6 "mask of rack units and tag offset"
expect_eq "$(nrvseg get 'vam_request[0]+164' u8)" 0 "tag offset reset"
# A rack text and a height unit's field in one post, from either form: both
# go out with the bits of both, the height unit's other fields along; the
# name goes to the daemon.
while IFS='|' read -r query shown; do
  load rack
  post "$query$admin" 'p2101=Bau C&p2106=Rack Nord&p2113=x&end=1' | grep -q "id=\"$shown\"" || fail "$query: no $shown page"
  expect_eq "$(nrvseg get 'vam_request[0]' u32)" $((0x80000008)) "$query: rack mask with the tag name bit"
  expect_eq "$(nrvseg get 'vam_request[0]+37' text33)" "Bau C" "$query: building"
  expect_eq "$(nrvseg get 'vam_request[0]+168' text21) $(nrvseg get 'vam_request[0]+162' u8)" "x 1" "$query: tag name of height unit 2"
  expect_eq "$(nrvseg get 'vam_request[0]+364' text33)" "Datenbank <prod>" "$query: its other fields go along"
  expect_eq "$(nrvseg get 'set_requests[3]+243' text11)" "Rack Nord" "$query: new name"
  expect_eq "$(nrvseg get 'set_requests[3]+255' u8)" 1 "$query: name request"
done <<'CASES'
172010217|racktexts
174010217|wait
CASES
# Clear, refused values, settings of the unit record.
load rack
post "174010217$admin" 'clear=1&end=1' | grep -q 'id="wait"' || fail "clear shows no wait page"
expect_eq "$(nrvseg get 'set_requests[3]+321' u8)" 3 "clear request of height unit 2"
load rack
post "174010217$admin" 'p2126=2.5A&p2121=300&p2125=10000&p2154=12345678&p2140=1&p2146=2&end=1' > /dev/null
expect_eq "$(nrvseg get 'vam_request[0]' u32)" 0 "refused values store nothing"
expect_eq "$(nrvseg get 'unit_config[0]+6414' u8)" 1 "switch of height unit 2"
expect_eq "$(nrvseg get 'unit_config[0]+6539' u8)" 1 "target 2 of height unit 2"
expect_eq "$(nrvseg get 'unit_config[0]+7144' text8)" S1 "too long a short text is refused whole"
post "174010217$admin" 'p2126=2,5&end=1' > /dev/null
expect_eq "$(nrvseg get 'vam_request[0]+604' i32)" 25 "current in tenths"
# A height unit past the rack's count writes nothing.
load rack
post "174013017$admin" 'p2140=1&p2154=x&p2113=y&end=1' > /dev/null
expect_eq "$(nrvseg get 'vam_request[0]' u32)" 0 "height unit 30 of 12"
expect_eq "$(nrvseg dump 'unit_config[0]+6413' 60 | grep -c ' 01 ')" 0 "no switch past the rack"
fi

# The page's note of a refused field; its line of what was done.
note() { echo "$page" | grep -o "<p class=\"refused\" id=\"refused-$1\">[^<]*" | sed 's/.*">//'; }
done_line() { echo "$page" | grep -o '<p class="done" id="done">[^<]*' | sed 's/.*">//'; }
# browser_body PAGE: the page's form as a browser posts it.
browser_body() { printf '%s' "$1" | sed '1,/^$/d' > /tmp/form.html; python3 "$src/tests/web/config/form_pairs.py" /tmp/form.html | cut -f2; }

# The rack text form's answers: sent to the controller, saved, or refused
# with a note; OK without a change sends nothing and leaves height unit 1's
# settings (boxes only the detail form shows) as they were.
if in_part rack-texts; then
texts='p2106=Rack <1>&p2100=Halle 3&p2101=Bau <B>&p2102=&p2103=&p2104=Reihe 4&p2105=R07'
load rack
nrvseg set 'unit_config[0]+6533' u8 1; nrvseg set 'unit_config[0]+6833' u8 5
page=$(post "172010217$admin" "$texts&ok=OK")
expect_eq "$(done_line)" "Saved." "OK without a change"
expect_eq "$(nrvseg get 'vam_request[0]' u32)" 0 "nothing sent without a change (texts with characters a post may not hold)"
expect_eq "$(nrvseg get 'unit_config[0]+6533' u8) $(nrvseg get 'unit_config[0]+6833' u8)" "1 5" "height unit 1's settings"
expect_eq "$(nrvseg get 'unit_config[0]' u8)" 0 "unit record not marked changed"
page=$(post "172010217$admin" "${texts/Reihe 4/Reihe 5}&ok=OK")
expect_eq "$(done_line)" "Sent to the rack controller: this page shows the change once the controller has taken it, within a few seconds." "a changed row"
expect_eq "$(nrvseg get 'vam_request[0]' u32) $(nrvseg get 'vam_request[0]+136' text17)" "2147483648 Reihe 5" "rack texts sent"
expect_eq "$(nrvseg get 'vam_request[0]+37' text33)" "Bau <B>" "an untouched text goes along as it was"
# Each refused entry: its note names the field, its input shows what was typed.
allowed="Names and texts take the letters A-Z and a-z, the digits, the space and _ . , ; = + : ? / % \$ * @ - &amp; ( ) #"
while IFS='|' read -r field at typed want stored; do
  load rack
  page=$(post "172010217$admin" "p$field=$typed&ok=OK")
  expect_eq "$(note "p$field")" "$want" "note of $typed in p$field"
  [ "$stored" != - ] || stored=""
  expect_eq "$(nrvseg get "vam_request[0]+$at" text9)" "$stored" "$typed sent as"
  case "$want" in *"Not taken"*)
    echo "$page" | grep -qF "name=\"p$field\" value=\"$(echo "$typed" | sed 's/%25/%/g')\"" || fail "p$field does not show $typed"
    [ -z "$(done_line)" ] || fail "a refused entry says: $(done_line)" ;;
  esac
done <<'CASES'
2100|4|x%00y|Location: Not taken: the entry holds a NUL character (code 0), which may not stand here.|-
2105|153|123456789|Rack number: Not taken: more than 8 characters.|-
2103|103|K%C3%BChl|Room: Stored without ü, which may not stand here. Names and texts take the letters A-Z and a-z, the digits, the space and _ . , ; = + : ? / % $ * @ - &amp; ( ) #|Khl
CASES
load rack
post "172010217$admin" 'p2102=50%&p2103=%41%&ok=OK' > /dev/null
expect_eq "$(nrvseg get 'vam_request[0]+70' text33) $(nrvseg get 'vam_request[0]+103' text33)" "50% A%" "a % that starts no escape stays"
# A refused number beside a taken field: the detail page with the note and
# the sent line, not the wait page that would hide it.
load rack
page=$(post "174010217$admin" 'p2113=srv-neu&p2127=401&end=1')
expect_eq "$(note p2127)" '&quot;401&quot;: Not taken: outside the range.' "note of a voltage past 400"
case "$(done_line)" in "Sent to the rack controller"*) ;; *) fail "no sent line beside the note" ;; esac
expect_eq "$(nrvseg get 'vam_request[0]' u32) $(nrvseg get 'vam_request[0]+608' i32)" "8 230" "tag name sent, voltage kept"
# The LED buttons say what they did.
load rack
page=$(post "263010217$admin" 'led_on=LEDs on')
expect_eq "$(done_line)" "Sent to the rack controller: it switches the LEDs within a few seconds." "LED line"
expect_eq "$(nrvseg get 'vam_request[0]' u32)" $((0x10000000)) "LED request"
# The basic detail form keeps the settings it does not show.
load rack
nrvseg set 'unit_config[0]+6534' u8 1; nrvseg set 'unit_config[0]+6834' u8 3
post "174010217$admin" 'p2113=srv-alpha&p2125=12&end=1' > /dev/null
expect_eq "$(nrvseg get 'unit_config[0]+6534' u8) $(nrvseg get 'unit_config[0]+6834' u8)" "1 3" "settings of height unit 2"

# Two tabs of the rack texts form, whose controller name (p2106) is the
# unit's own. The later tab, printed before another tab asked for a name (A)
# and before the unit had a new one (TAKEN: nrv_main took the request, or
# the unit's own), sends its rack text and leaves the name as it stands and
# the request as it is, unless it typed a name.
while IFS='|' read -r a taken b name asked_name asked; do
  load rack
  first=$(browser_body "$(cgi "171010217$admin")")
  second=$(browser_body "$(cgi "171010217$admin")")
  [ "$a" = - ] || post "172010217$admin" "$(typed "$first" "$a")" > /dev/null
  if [ "$taken" != - ]; then
    nrvseg set 'unit_status[0]' text11 "$taken"; nrvseg set 'set_requests[3]+255' u8 0
  fi
  page=$(post "172010217$admin" "$(typed "$second" "$b")")
  case "$(done_line)" in "Sent to the rack controller"*) ;; *) fail "$a, $taken, then $b: the answer: $page" ;; esac
  expect_eq "$(nrvseg get 'vam_request[0]+37' text33)" "Bau X" "$a, $taken, then $b: the building sent"
  expect_eq "$(nrvseg get 'unit_status[0]' text11)|$(nrvseg get 'set_requests[3]+243' text11)|$(nrvseg get 'set_requests[3]+255' u8)" \
    "$name|$asked_name|$asked" "$a, $taken, then $b: the name, the one asked for and its request"
done <<'CASES'
p2106=Rack+Nord|-|p2101=Bau+X|Rack <1>|Rack Nord|1
p2106=Rack+Nord|Rack Nord|p2106=Rack+Sued&p2101=Bau+X|Rack Nord|Rack Sued|1
p2106=Rack+Nord|Rack Nord|p2101=Bau+X|Rack Nord|Rack Nord|0
-|Rack Ost|p2101=Bau+X|Rack Ost||0
CASES
fi

if in_part stale-forms; then
# Two pages of a rack form: the second posts a change, then the first posts
# another field typed. Nothing of the first is taken: the second's change
# stays, the page says why and names the typed field alone.
while IFS='|' read -r shows posts other stays_at stays typed typed_at typed_text; do
  load rack
  first=$(browser_body "$(cgi "$shows$admin")")
  second=$(browser_body "$(cgi "$shows$admin")")
  case "$first" in p999=*) ;; *) fail "no stamp ahead of the form's fields: $first" ;; esac
  post "$posts$admin" "$(with "$second" "${other%%=*}" "${other#*=}")" > /dev/null
  page=$(post "$posts$admin" "$(with "$first" "${typed%%=*}" "${typed#*=}")")
  expect_eq "$(nrvseg get "vam_request[0]+$stays_at" text33)" "$stays" "$other of the second page stays"
  [ "$(nrvseg get "vam_request[0]+$typed_at" text33)" != "$typed_text" ] || fail "$typed of a stale page was sent"
  echo "$page" | grep -q '<p class="refused" id="stale">Nothing of this form was taken' || fail "$typed: no line that nothing was taken"
  case "$(note "${typed%%=*}")" in *"Not taken: the settings changed meanwhile"*) ;; *) fail "$typed not named: $page" ;; esac
  expect_eq "$(echo "$page" | grep -c 'id="refused-p')" 1 "fields named for $typed"
  [ -z "$(done_line)" ] || fail "a stale post says: $(done_line)"
done <<'CASES'
171010217|172010217|p2101=Bau+C|37|Bau C|p2104=Reihe+9|136|Reihe 9
173010217|174010217|p2122=db2|364|db2|p2113=srv-x|168|srv-x
CASES
# The same post again (the browser's reload of its answer): what it typed
# is on its way to the controller already, so it says so, sends nothing
# again and blames nobody.
load rack
form=$(typed "$(browser_body "$(cgi "171010217$admin")")" 'p2103=Raum+5')
page=$(post "172010217$admin" "$form")
case "$(done_line)" in "Sent to the rack controller"*) ;; *) fail "the room not sent: $page" ;; esac
before=$(nrvseg dump 'vam_request[0]' 788)
page=$(post "172010217$admin" "$form")
expect_eq "$(done_line)" "These entries already stand as this form posts them, or are on their way to the rack controller: nothing was sent." "the post sent again"
expect_eq "$(nrvseg dump 'vam_request[0]' 788)" "$before" "the request after the post sent again"
! echo "$page" | grep -q 'id="stale"\|id="refused-p' || fail "the post sent again is refused: $page"
# A box unticked on a stale page is named as typed too: the boxes' page
# always posts p2140, so a box it leaves out was unticked.
load rack
nrvseg set 'unit_config[0]+6537' u8 1
cgi "175010217$admin" > /dev/null
first=$(browser_body "$(cgi "173010217$admin")")
second=$(browser_body "$(cgi "173010217$admin")")
case "$first" in *'&p2140='*'&p2146=0&'*) ;; *) fail "no ticked box on the page: $first" ;; esac
post "174010217$admin" "$(with "$second" p2122 db2)" > /dev/null
page=$(post "174010217$admin" "$(echo "$first" | sed 's/&p2146=0//')")
case "$(note p2146)" in *"Not taken: the settings changed meanwhile"*) ;; *) fail "the unticked box not named: $page" ;; esac
expect_eq "$(nrvseg get 'unit_config[0]+6537' u8)" 1 "the box stays ticked"
# The answer keeps the operator's choice: the box shows unticked, to be sent again.
case "$page" in *'name="p2146" value="0" >'*) ;; *) fail "the refused page ticks the box its operator unticked: $page" ;; esac
post "174010217$admin" "$(browser_body "$page")" > /dev/null
expect_eq "$(nrvseg get 'unit_config[0]+6537' u8)" 0 "the box unticked once the answer is posted"
fi

if in_part on-the-way; then
# The request holds one change at a time. A post while another is on its way
# to the controller (a post of any form, the daemon's tag name, unitbus's tag
# position: FIRST is a post or "set:FLAGS:INDEX") is refused: the first stays
# as it was, and the page says so and shows what stands, not the post's
# values. Once the first is taken the same post goes out.
taking='<p class="refused" id="taking">The controller is still taking another change; nothing of this one was sent.'
while IFS='|' read -r what first_q first second_q second bits; do
  load rack
  case $first_q in
    set) nrvseg set 'vam_request[0]' u32 "${first%%:*}"; nrvseg set 'vam_request[0]+162' u8 "${first#*:}" ;;
    *) post "$first_q$admin" "$first" > /dev/null ;;
  esac
  before=$(nrvseg dump 'vam_request[0]' 788)
  page=$(post "$second_q$admin" "$second")
  expect_eq "$(nrvseg dump 'vam_request[0]' 788)" "$before" "$what: the first change as it was"
  echo "$page" | grep -qF "$taking" || fail "$what: no line that nothing was sent"
  [ -z "$(done_line)" ] || fail "$what: the refused post says: $(done_line)"
  typed=${second#*=}; typed=${typed%%&*}
  ! echo "$page" | grep -qF "value=\"$typed\"" || fail "$what: the page shows the refused $typed"
  nrvseg set 'vam_request[0]' u32 0
  post "$second_q$admin" "$second" > /dev/null
  expect_eq "$(nrvseg get 'vam_request[0]' u32)" "$bits" "$what: the post once the first was taken"
done <<'CASES'
a second height unit|174010917|p2113=srv-nine&end=1|174010217|p2113=srv-two&end=1|8
the same height unit|174010217|p2113=srv-one&end=1|174010217|p2122=db-two&end=1|4096
a height unit, then rack texts|174010217|p2113=srv-one&end=1|172010217|p2101=Bau E&end=1|2147483648
rack texts, then a height unit|172010217|p2101=Bau E&end=1|174010217|p2113=srv-two&end=1|8
the daemon's tag name|set|8:8|174010217|p2113=srv-two&end=1|8
unitbus's tag position|set|1:4|172010217|p2101=Bau E&end=1|2147483648
CASES
# The same height unit's page shows the first change on its way.
load rack
post "174010217$admin" 'p2113=srv-one&end=1' > /dev/null
post "174010217$admin" 'p2113=srv-two&end=1' | grep -qF 'value="srv-one"' || fail "the page does not show the change on its way"
# The LED bits are no change of a tag: a post goes out beside them, and they stay.
load rack
nrvseg set 'vam_request[0]' u32 0x10000000
post "174010217$admin" 'p2113=srv-two&end=1' > /dev/null
expect_eq "$(nrvseg get 'vam_request[0]' u32)" $((0x10000008)) "LED request kept beside the tag name"
# The rack text form's answer shows the texts on their way to the controller,
# and its stamp holds: posted back as it stands, it is "Saved.".
load rack
page=$(post "172010217$admin" "$(with "$(browser_body "$(cgi "171010217$admin")")" p2101 Bau+D)")
page=$(post "172010217$admin" "$(browser_body "$page")")
expect_eq "$(done_line)" "Saved." "the answer posted back as it stands"
expect_eq "$(nrvseg get 'vam_request[0]+37' text33)" "Bau D" "the building on its way"
fi

if in_part refusals; then
# Users and web modes that may not change: nothing stored, one no-rights page.
for who in "1740102022222222222:1" "174010217$admin:0" "174010217$admin:2"; do
  q=${who%%:*}; mode=${who##*:}
  load rack; nrvseg set general_settings+5 u8 $mode
  before=$(nrvseg dump 'vam_request[0]' 788; nrvseg dump 'unit_config[0]' 8100; nrvseg dump 'set_requests[3]' 420)
  page=$(post "$q" 'p2113=z&p2140=1&clear=1&end=1')
  after=$(nrvseg dump 'vam_request[0]' 788; nrvseg dump 'unit_config[0]' 8100; nrvseg dump 'set_requests[3]' 420)
  [ "$before" = "$after" ] || fail "post $q in web mode $mode changed the segment"
  expect_eq "$(echo "$page" | grep -c 'Content-Type')" 1 "one header for $q mode $mode"
  case "$page" in *"You have no rights for this page"*) ;; *) fail "no refusal for $q mode $mode" ;; esac
done
# A unit of another type takes no rack post at all.
load access
before=$(nrvseg dump 'unit_config[0]' 8100; nrvseg dump 'vam_request[0]' 788)
post "174010217$admin" 'p2140=1&p2113=z&end=1' > /dev/null
expect_eq "$(nrvseg dump 'unit_config[0]' 8100; nrvseg dump 'vam_request[0]' 788)" "$before" "post to an access unit"

# A writer that never lets go: the post gives up after 5 s and says so, on
# the page and in syslog with the wait by its own clock (the program's start,
# the web server and a busy machine add to the test's own clock, not to it).
load rack
nrvseg set 'vam_unit_data[0]' u32 0x8000
page=$(post "174010217$admin" 'p2113=late&end=1')
case "$page" in *'id="busy"'*) ;; *) fail "the page does not say the record was busy" ;; esac
gave_up() { sed -n 's/^.* nrvstatus\[[0-9]*\]: unit 01: the rack controller.s record stayed busy: gave up after \([0-9]*\) ms$/\1/p' /board/log/syslog; }
told() { [ -n "$(gave_up)" ]; }
wait_for "no syslog line of the wait: $(cat /board/log/syslog)" 10 told
waited=$(gave_up)
[ "$waited" -ge 5000 ] && [ "$waited" -le $((5000 + 1000 * $(hang_limit 1))) ] || fail "busy wait of $waited ms"
expect_eq "$(nrvseg get 'vam_request[0]' u32)" 0 "nothing stored while a writer holds the record"
fi
echo "status views ($scenario_part): ok"
