#!/bin/bash
# Posted bodies that the page programs cannot read whole, through the
# board's web server: a chunked body (the server passes it without a
# length), a raw line break inside the body, and, started as the server
# starts them, a body shorter than its length. Each is refused with the page
# that says the form could not be read and nothing was changed, and nothing
# changes; the same body sent with its length (a line end at its very end
# included) is taken. A chunked login with the right password opens no
# session and is not checked as a login of the empty name.
set -eu
. "$(dirname "$0")/lib.sh"

url=http://127.0.0.1:8080
admin=4294967295
unread='The form could not be read whole and was not taken: nothing was changed.'
nrvseg fixture tests/web/status.fixture
nrvseg fixture tests/web/login.fixture
stand_in_nrv_main
sim/web start
trap 'sim/web stop' EXIT

# send HOW PATH BODY: the page the server answers; HOW chunked sends the
# body in chunks, plain with its length.
send() {
  local how=(--data-binary "$3")
  [ "$1" = plain ] || how+=(-H 'Transfer-Encoding: chunked')
  curl -sS --max-time "$(hang_limit 60)" -H "Origin: $url" "${how[@]}" "$url/$2"
}
# What each page's post changes: the clear request of the overview, the
# first sensor's name on the configuration page.
clear_page="nrvstatus.cgi?102010117$admin"
name_page="nrvget.cgi?67010117$admin"
state() { nrvseg get 'client_slots[3]' u8; nrvseg get 'unit_config[0]+5153' text21; }
reset() {
  nrvseg set 'client_slots[3]' u8 0 >/dev/null
  nrvseg set 'unit_config[0]+5153' text21 Zuluft >/dev/null
}

nl=$'\n'
while IFS='|' read -r how page body want; do
  body=${body//\\n/$nl}
  what="$how post to ${page%%\?*}: ${body//$nl/\\n}"
  reset
  before=$(state)
  answer=$(send "$how" "${!page}" "$body")
  if [ "$want" = refused ]; then
    case "$answer" in *"$unread"*) ;; *) fail "$what: no word that the form was not read: $answer" ;; esac
    case "$answer" in *'Saved.'*) fail "$what: answered Saved." ;; esac
    expect_eq "$(state)" "$before" "$what: what the post would change"
  else
    case "$answer" in *"$unread"*) fail "$what: refused: $answer" ;; esac
    [ "$(state)" != "$before" ] || fail "$what: nothing changed"
  fi
done <<'CASES'
plain|clear_page|clear=x&end=1|taken
plain|clear_page|clear=x&end=1\n|taken
chunked|clear_page|clear=x&end=1|refused
plain|clear_page|x=1\nclear=x&end=1|refused
plain|name_page|p022=Abluft&ok=OK|taken
chunked|name_page|p022=Abluft&ok=OK|refused
plain|name_page|p019=0\np022=Abluft&ok=OK|refused
CASES

# A body shorter than its length (the sender stopped): as the server starts
# the program, with the length it announced.
reset
before=$(state)
answer=$(cd /home/hb2/web && printf 'p022=Abluft&ok=OK' | REQUEST_METHOD=POST CONTENT_LENGTH=40 \
  HTTP_HOST=127.0.0.1 HTTP_ORIGIN=http://127.0.0.1 ${NRV_EMULATOR:-} ./nrvget.cgi "67010117$admin")
case "$answer" in *"$unread"*) ;; *) fail "short body: no word that the form was not read: $answer" ;; esac
expect_eq "$(state)" "$before" "short body: what the post would change"

# The login: chunked with the right password, refused unchecked; then the
# same form with its length opens the session.
nrvseg set admin_session u8 0 >/dev/null
answer=$(send chunked nrvlogin.cgi 'user=admin&pass=pelvo&end=1')
case "$answer" in *"$unread"*) ;; *) fail "chunked login: no word that the form was not read: $answer" ;; esac
case "$answer" in *'Wrong user name or password'*) fail "chunked login checked as a login: $answer" ;; esac
expect_eq "$(nrvseg get admin_session u8)" 0 "administrator session after the chunked login"
send plain nrvlogin.cgi 'user=admin&pass=pelvo&end=1' | grep -q 'URL=nrvstatus.cgi?100010117' ||
  fail "the login with its length was refused"
expect_eq "$(nrvseg get admin_session u8)" 1 "administrator session after the login"
echo "446 bodies read whole: ok"
