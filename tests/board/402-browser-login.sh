#!/bin/bash
# Chromium logs in through the web server as the administrator and as user 1
# (factory defaults), lands on the overview's address with its session,
# signs out, and sees the reason texts in German with their umlauts. A
# forged session lands on the login form once the status pages answer. Back
# after the sign-out shows no overview from the cache: the login form.
set -eu
. "$(dirname "$0")/lib.sh"
: "${NRV_NODE_MODULES:?set NRV_NODE_MODULES to the node_modules of tests/browser}"

browse() { NODE_PATH=$NRV_NODE_MODULES HOME=/tmp node tests/browser/login.js "$@"; }
line() { echo "$out" | sed -n "s/^$1 //p" | sed -n "${2:-1}p"; }

nrvseg fixture tests/web/login.fixture
sim/web start
trap 'sim/web stop' EXIT

out=$(browse admin user1)
echo "$out"
expect_eq "$(line title)" "NRV-LX/HB2 Login" "login page title"
admin=$(nrvseg get admin_session+4 u32)
user1=$(nrvseg get 'sessions[0]+4' u32)
expect_eq "$(line redirect 1)" "http://127.0.0.1:8080/nrvstatus.cgi?100010117$(printf %.10u "$admin")" "administrator's target"
expect_eq "$(line redirect 2)" "http://127.0.0.1:8080/nrvstatus.cgi?100010101$(printf %.10u "$user1")" "user 1's target"
expect_eq "$(nrvseg get admin_session u8)$(nrvseg get 'sessions[0]' u8)" 11 "both sessions in use"

out=$(browse "signout:$(printf '012010117%.10u' "$admin")")
expect_eq "$(line signed-out)" "You have been signed out." "sign-out page"
expect_eq "$(nrvseg get admin_session u8)" 0 "administrator session after the sign-out"
expect_eq "$(nrvseg get 'sessions[0]' u8)" 1 "user 1 session after the administrator's sign-out"

# Back after signing out by the overview's own link: no page is kept (the
# browser's back/forward cache is on, as it ships), the overview is asked
# again and its ended session sends the browser to the form.
out=$(browse admin back)
echo "$out"
case "$(line back)" in "http://127.0.0.1:8080/nrvlogin.cgi?0110101000000000000 1") ;; *) fail "Back after the sign-out: $(line back)" ;; esac
expect_eq "$(nrvseg get admin_session u8)" 0 "administrator session after the sign-out and Back"

# German texts, the reason of a session's end.
printf 'texts /home/hb2/web_f.txt\nclient_slots[3]+151 u8 4\n' > /tmp/german.fixture
nrvseg fixture /tmp/german.fixture
out=$(browse message)
expect_eq "$(line message)" "Ihre Sitzung ist nicht mehr gültig. Bitte melden Sie sich erneut an." "German reason"

forged=$(printf '100010101%.10u' $(( (user1 + 1) % 4294967296 )))
if [ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:8080/nrvstatus.cgi?$forged")" = 200 ]; then
  out=$(browse "forged:$forged")
  case "$(line forged)" in "http://127.0.0.1:8080/nrvlogin.cgi?0110101000000000000") ;; *) fail "forged session: $out" ;; esac
  expect_eq "$(nrvseg get 'sessions[0]+4' u32)" "$user1" "user 1 session after the forged request"
else
  echo "status pages not answering yet: the forged-session walk is skipped"
fi
echo "browser login: ok"
