#!/bin/bash
# The login program as the web server runs it: the form for both sign-out
# queries with the reason of the last session's end, a login that opens the
# session and redirects, a failure that looks alike for name and password,
# and our sign-out link that closes only its own session.
set -eu
. "$(dirname "$0")/lib.sh"

cgi() { (cd /home/hb2/web && ${NRV_EMULATOR:-} ./nrvlogin.cgi "$@"); }
get() { REQUEST_METHOD=GET QUERY_STRING="$1" cgi "$1"; }
post() { printf '%s' "$1" | REQUEST_METHOD=POST CONTENT_LENGTH=${#1} HTTP_HOST=hb2 HTTP_ORIGIN=http://hb2 cgi; }

nrvseg fixture tests/web/login.fixture

# The status pages' sign-out (19 digits) after a wrong-user page, and the
# configuration pages' (18 digits): the form, the reason once, then reset.
nrvseg set 'client_slots[3]+151' u8 4
page=$(get 0110101000000000000)
case "$page" in "Content-Type: text/html"*"no longer valid"*'action="nrvlogin.cgi"'*) ;; *) fail "form: $page" ;; esac
expect_eq "$(nrvseg get 'client_slots[3]+151' u8)" 0 "session_state after the form"
nrvseg set 'client_slots[3]+151' u8 3
get 110101000000000000 | grep -q "timed out" || fail "no time-out reason"
get 110101000000000000 | grep -q "timed out" && fail "reason shown twice"

# Administrator and user 1 log in; the session number goes into the redirect.
page=$(post 'user=admin&pass=pelvo&end=1')
number=$(nrvseg get admin_session+4 u32)
expect_eq "$(nrvseg get admin_session u8)" 1 "administrator session in use"
[ "$number" != 0 ] || fail "session number 0"
expect_eq "$(nrvseg get admin_session+12 text15)" admin "session user name"
want=$(printf 'URL=nrvstatus.cgi?100010117%.10u"' "$number")
case "$page" in *"$want"*) ;; *) fail "redirect: $page" ;; esac
post 'user=nrv&pass=tuk&end=1' | grep -q 'URL=nrvstatus.cgi?10001010[1]' || fail "user 1 redirect"
expect_eq "$(nrvseg get 'sessions[0]' u8)" 1 "user 1 session in use"

# Wrong password and unknown name: the same page, after a second, no session.
for form in 'user=admin&pass=tuk&end=1' 'user=nobody&pass=pelvo&end=1'; do
  start=$(date +%s%N)
  page=$(post "$form")
  [ $(( ($(date +%s%N) - start) / 1000000 )) -ge 1000 ] || fail "answered early: $form"
  case "$page" in *"Wrong user name or password"*) ;; *) fail "failure page: $page" ;; esac
  case "$page" in *pelvo*|*tuk*) fail "password shown" ;; esac
done
expect_eq "$(nrvseg get admin_session+4 u32)" "$number" "administrator session kept"

# Our sign-out link closes the session only with its own number.
get "$(printf '012010117%.10u' $((number ^ 1)))" > /dev/null
expect_eq "$(nrvseg get admin_session u8)" 1 "session after a forged sign-out"
get "$(printf '012010117%.10u' "$number")" | grep -q "signed out" || fail "no signed-out text"
expect_eq "$(nrvseg get admin_session u8)" 0 "session after the sign-out"
expect_eq "$(nrvseg get admin_session+4 u32)" 0 "number after the sign-out"
echo "login program: ok"
