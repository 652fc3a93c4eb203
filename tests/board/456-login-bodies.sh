#!/bin/bash
# The login program reads its fields wherever they stand in the body, with
# or without our form's hidden last field, and a field given twice is the
# later one whole. A right password opens the session and is never counted;
# a wrong one is counted once; a body with a raw NUL or longer than 2046
# bytes is refused unread, uncounted, with no session. Each row posts from
# the loopback as the web server starts the program, and reads the answer,
# the administrator's session and the administrator's failure count there.
set -eu
. "$(dirname "$0")/lib.sh"

nrvseg fixture tests/web/login.fixture

session='URL=nrvstatus.cgi?100010117'
wrong='Wrong user name or password'
unread='The form could not be read whole and was not taken: nothing was changed.'
too_long='The form was too long and was not read: nothing was changed.'
# The administrator's failures at the loopback: the guard's table starts the
# reserved region (key 16, 21 entries of 56, then the accounts of 92 bytes,
# the administrator's the 17th), its own counts at +56, the loopback's third.
failures='reserved+2744'

# post BODY: the page for BODY, its backslash escapes (\0) as bytes.
post() {
  printf '%b' "$1" >/tmp/login.body
  (cd /home/hb2/web &&
    REQUEST_METHOD=POST CONTENT_LENGTH=$(stat -c %s /tmp/login.body) REMOTE_ADDR=127.0.0.1 \
      HTTP_HOST=127.0.0.1 HTTP_ORIGIN=http://127.0.0.1 ${NRV_EMULATOR:-} ./nrvlogin.cgi </tmp/login.body)
}
# padded BODY LENGTH: BODY with a pair of no meaning after it, LENGTH bytes in all.
padded() {
  local pad=$(($2 - ${#1} - 5))
  printf '%s&pad=%s' "$1" "$(head -c "$pad" /dev/zero | tr '\0' x)"
}

while IFS='|' read -r body want counted; do
  case "$body" in padded\ *) read -r _ form length <<<"$body"; body=$(padded "$form" "$length") ;; esac
  what="${body:0:60} ($(printf '%b' "$body" | wc -c) bytes)"
  nrvseg set admin_session u8 0 >/dev/null
  nrvseg set "$failures" u8 0 >/dev/null
  page=$(post "$body")
  case "$want" in
    session) pattern=$session ;;
    wrong) pattern=$wrong ;;
    unread) pattern=$unread ;;
    too_long) pattern=$too_long ;;
  esac
  case "$page" in *"$pattern"*) ;; *) fail "$what: want the $want page: $page" ;; esac
  expect_eq "$(nrvseg get admin_session u8)" "$([ "$want" = session ] && echo 1 || echo 0)" "$what: session"
  expect_eq "$(nrvseg get "$failures" u8)" "$counted" "$what: failures counted"
done <<'ROWS'
user=admin&pass=pelvo&end=1|session|0
user=admin&pass=pelvo|session|0
end=1&pass=pelvo&user=admin|session|0
pass=pelvo&user=admin|session|0
user=admin&pass=guess|wrong|1
pass=guess&user=admin|wrong|1
user=adminX&user=admin&pass=pelvo&end=1|session|0
user=admin&pass=guess&pass=pelvo|session|0
user=admin&pass=pelvo&xpass=guess&xuser=nrv|session|0
user=admin&pass=pel\0vo&end=1|unread|0
user\0x=admin&pass=pelvo&end=1|unread|0
padded user=admin&pass=pelvo 2046|session|0
padded user=admin&pass=guess 2046|wrong|1
padded user=admin&pass=pelvo 2047|too_long|0
ROWS
echo "login bodies: ok"
