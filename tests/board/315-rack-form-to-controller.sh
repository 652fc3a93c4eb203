#!/bin/bash
# The rack forms against a rack RFID controller (rack.scn) under nrv_main and
# unitbus, judged by the frames the controller received and the texts it
# holds. One post with a rack text and a tag name sends both, each into its
# place. A post for another height unit while a change is still on its way
# is refused, and the first change reaches its own tag whole. One answer
# for one post: a post of a height unit's short text (its unit record) and
# tag fields (the controller's) whose write-back another tab's change of the
# short text makes stale sends nothing to the controller, and says so.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"

session=4294967295
cgi() { (cd /home/hb2/web && ${NRV_EMULATOR:-} ./nrvstatus.cgi "$@"); }
post() { printf '%s' "$2" | REQUEST_METHOD=POST CONTENT_LENGTH=${#2} HTTP_HOST=127.0.0.1 HTTP_ORIGIN=http://127.0.0.1 cgi "$1$session"; }
trimmed() { nrvseg get "$1" "$2" | sed 's/ *$//'; }
trimmed_is() { [ "$(trimmed "$1" "$2")" = "$3" ]; }
# name_of HU: the tag name of height unit HU (from 1) as the controller reported it.
name_of() { trimmed "vam_unit_data[0]+$((1576 + 21 * ($1 - 1)))" text21; }
flags() { nrvseg get 'vam_request[0]' u32; }
flags_are() { [ "$(flags)" = "$1" ]; }
# writes BLOCK: the controller's tag writes of a field (its start block in
# hex) since the mark: W, hole, block, count, data.
writes() { requests_since 1 | grep -a "^W..$1" || true; }
# No request on its way and none asked for: the tags of the start read and
# acknowledged (unitbus then writes a new tag's position into it).
tag_requests() { for k in 0 1 2 3 4 5 6 7 8; do nrvseg dump "set_requests[$k]+320" 60 | cut -c9-56; done; }
settled() { flags_are 0 && ! tag_requests | grep -q '[1-9a-f]'; }

start_monitoring rack.scn
set_up_unit1
nrvseg set admin_session+4 u32 "$session" >/dev/null
nrvseg set admin_session u8 1 >/dev/null
wait_for "tags not read: '$(name_of 1)' '$(name_of 9)'" 60 eval '[ "$(name_of 1)|$(name_of 9)" = "Core switch|Storage" ]'
wait_for "requests of the start not done: $(flags) $(tag_requests | tr -s ' 0\n' ' ')" 60 settled

# The rack texts and the tag name of height unit 1 (hole 3) in one post.
mark_log
page=$(post 174010117 "p2100=NewPlace&p2113=BothName&end=1"); echo "$page" | grep -q "id=\"wait\"" || fail "no wait page: $page"
wait_for "request not taken: $(flags)" 60 flags_are 0
wait_for "tag name in the controller: '$(name_of 1)'" 60 eval '[ "$(name_of 1)" = BothName ]'
wait_for "location in the controller: '$(trimmed 'vam_unit_data[0]+4' text33)'" 60 \
  trimmed_is 'vam_unit_data[0]+4' text33 NewPlace
requests_since 1 | grep -aq '^UNewPlace' || fail "no rack description sent: $(requests_since 1 | cut -c1-12 | tr '\n' ' ')"
expect_eq "$(writes 35 | cut -c1-15)" "W033505BothName" "tag name writes"
expect_eq "$(name_of 9)" Storage "height unit 9's tag"

# Height unit 1's device name on its way: the controller answers every
# request "D" (not taken), so it stays in the request.
units 1 answer_d 100000
mark_log
post 174010117 'p2122=Edge-db&end=1' > /dev/null
expect_eq "$(flags) $(nrvseg get 'vam_request[0]+162' u8)" "4096 0" "device name of height unit 1 on its way"
# A post for height unit 9 meanwhile is refused; the first stays as it was.
post 174010917 'p2113=Other&end=1' | grep -q 'id="taking"' || fail "the post for height unit 9 not refused"
expect_eq "$(flags) $(nrvseg get 'vam_request[0]+162' u8) $(trimmed 'vam_request[0]+364' text33)" "4096 0 Edge-db" \
  "the first change after the refused post"
units 1 answer_d 0
wait_for "device name not taken: $(flags)" 60 flags_are 0
wait_for "device name in the controller: '$(trimmed 'vam_unit_data[0]+13336' text33)'" 60 \
  trimmed_is 'vam_unit_data[0]+13336' text33 Edge-db
expect_eq "$(writes 64 | cut -c1-14 | sort -u)" "W036408Edge-db" "device name writes: hole 3's only"
expect_eq "$(writes 35)" "" "tag name writes"
expect_eq "$(name_of 1)|$(name_of 9)" "BothName|Storage" "tag names"

# The post's unit record write-back held by strace while another tab posts
# height unit 1's short text: the held post finds it changed, writes
# nothing and sends no request; its answer names the fields it typed.
short_text() { trimmed 'unit_config[0]+7136' text8; }
for try in 1 2 3 4 5; do
  mark_log
  held_write_back nrvstatus.cgi "174010117$session" "p2154=late$try&p2113=second$try&p2122=db$try&end=1" && break
  [ "$try" -lt 5 ] || fail "nrvstatus's read waited for the lock in each of 5 posts: $(cat /tmp/late.trace)"
  # Its read waited for the lock, so the post went through: its request taken first.
  wait_for "the post that went through not taken: $(flags)" 60 flags_are 0
done
post 174010117 'p2154=other&end=1' | grep -q 'id="done">Saved.' || fail "the other tab's short text not saved"
wait "$tracer" 2>/dev/null || true
page=$(cat /tmp/late.page)
case "$page" in *'Nothing of this form was taken'*) ;; *) fail "the held post was not refused as stale: $page" ;; esac
for field in 2154 2113 2122; do
  case "$page" in *"id=\"refused-p$field\""*) ;; *) fail "the held post does not name p$field" ;; esac
done
expect_eq "$(flags) $(short_text)" "0 other" "the request and the short text after the held post"
expect_eq "$(writes 35)" "" "tag name writes after the held post"
echo "315-rack-form-to-controller: ok"
