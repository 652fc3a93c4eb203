#!/bin/bash
# Password guessing against the login program beside a running nrv_main:
# twenty wrong administrator passwords at once get five checks, the rest are
# refused unchecked and lock the name; then even the right password is
# refused, and the one lock-out is one event in the event log and syslog.
# A name that is no account gets the very same pages.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

post() {
  printf '%s' "$1" | (cd /home/hb2/web &&
    REQUEST_METHOD=POST CONTENT_LENGTH=${#1} HTTP_HOST=hb2 HTTP_ORIGIN=http://hb2 ${NRV_EMULATOR:-} ./nrvlogin.cgi)
}
syslog=/board/log/syslog
wrong='Wrong user name or password'
locked='Too many failed logins: try again in'

start_daemon

# Twenty guesses at once; every answer is a whole page.
guesses=()
for i in $(seq 20); do
  post "user=admin&pass=guess$i&end=1" >/tmp/guess$i &
  guesses+=($!)
done
wait "${guesses[@]}"
checked=$(grep -l "$wrong" /tmp/guess* | wc -l)
refused=$(grep -L "$wrong" /tmp/guess* | xargs grep -l "$locked" | wc -l)
expect_eq "$checked" 5 "guesses whose password was checked"
expect_eq "$refused" 15 "guesses refused unchecked"
# The count is the account's, in the segment's reserved region: all twenty.
expect_eq "$(nrvseg get 'reserved+533' u8)" 20 "failures counted for the administrator"

# The right password now: refused like a guess, no session.
page=$(post 'user=admin&pass=pelvo&end=1')
case "$page" in *"$locked 900 seconds."*) ;; *) fail "right password while locked: $page" ;; esac
case "$page" in *"$wrong"*) fail "the right password was checked while locked" ;; esac
expect_eq "$(nrvseg get admin_session u8)" 0 "administrator session while locked"

# One event for the lock-out, in the event log and in syslog.
wait_for "no lock-out event in syslog: $(grep NRV_Event $syslog | tail -3)" 30 \
  grep -q 'NRV_Event: Login locked: admin' "$syslog"
wait_for "no lock-out event in event.log" 30 grep -aq 'Login locked: admin' /home/nrv/download/event.log
expect_eq "$(grep -c 'NRV_Event: Login locked: admin' "$syslog")" 1 "lock-out events in syslog"

# A user and a name that is no account, one try at a time: the same pages
# (the fifth with its lock), so the answers do not tell which name exists.
for i in 1 2 3 4 5; do
  a=$(post "user=nrv&pass=guess$i&end=1")
  b=$(post "user=nobody&pass=guess$i&end=1")
  expect_eq "$b" "$a" "page of try $i for a stranger"
done
case "$a" in *"$wrong $locked 60 seconds."*) ;; *) fail "fifth failure: $a" ;; esac
wait_for "no lock-out event for the stranger" 30 grep -q 'NRV_Event: Login locked: nobody' "$syslog"
echo "login lock-out: ok"
