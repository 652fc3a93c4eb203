#!/bin/bash
# Password guessing against the login program beside a running nrv_main:
# twenty wrong administrator passwords at once from one address get five
# checks, the rest are refused unchecked and uncounted, and the name is
# locked for that address alone: the right password from there is refused
# without the lock growing, from another address it opens the session. The
# lock-out is one event naming the address. A name that is no account gets
# the very same pages, and the lock-outs of such names have their events as
# an account's.
# Argument: "address", "strangers" or "events", the cases to run (all by default).
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"
scenario_parts "${1:-all}" address strangers events

# post FORM [ADDRESS]: the form posted from the client at ADDRESS to the
# device's own address.
post() {
  printf '%s' "$1" | (cd /home/hb2/web &&
    REQUEST_METHOD=POST CONTENT_LENGTH=${#1} REMOTE_ADDR=${2:-192.168.0.20} HTTP_HOST=192.168.0.190 \
      HTTP_ORIGIN=http://192.168.0.190 ${NRV_EMULATOR:-} ./nrvlogin.cgi)
}
# seconds PAGE: the seconds of the page's lock sentence.
seconds() { sed -n 's/.*try again in \([0-9]*\) seconds.*/\1/p' <<<"$1"; }
syslog=/board/log/syslog
wrong='Wrong user name or password'
locked='Too many failed logins from this address: try again in'
uncounted='Tries until then are not counted.'

start_daemon
# A key of the test's own for the name places (four words at the start of
# the reserved region): which names share a place is the same at every run.
for word in 0 4 8 12; do nrvseg set "reserved+$word" u32 $((0x5eed0001 + word)) >/dev/null; done

if in_part address; then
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
# The two sentences of a checked guess that locked stand on lines of their own.
grep -l "$locked" /tmp/guess* | xargs grep -l "$wrong<br>$" >/dev/null || fail "sentences run together: $(cat /tmp/guess1)"
# The count and the lock's end, in the segment's reserved region (the first
# entry): the five checked.
expect_eq "$(nrvseg get 'reserved+56' u8)" 5 "failures counted for the administrator from this address"
# The lock stretched to ten minutes in place, so that a slow machine stays
# inside it for the steps below.
until=$(( $(nrvseg get 'reserved+60' u32) + 540 ))
nrvseg set 'reserved+60' u32 "$until" >/dev/null

# The right password from the same address: refused unchecked, a minute's lock at most.
page=$(post 'user=admin&pass=pelvo&end=1')
case "$page" in *"$locked "*" seconds. $uncounted"*) ;; *) fail "right password while locked: $page" ;; esac
case "$page" in *"$wrong"*) fail "the right password was checked while locked" ;; esac
first=$(seconds "$page")
[ "$first" -ge 1 ] && [ "$first" -le 600 ] || fail "lock of $first seconds"
expect_eq "$(nrvseg get admin_session u8)" 0 "administrator session while locked"

# From another address the administrator gets in.
post 'user=admin&pass=pelvo&end=1' 192.168.0.77 | grep -q 'URL=nrvstatus.cgi?100010117' ||
  fail "the administrator at another address was refused"
expect_eq "$(nrvseg get admin_session u8)" 1 "administrator session from another address"

# The first address is still locked, and its tries have not lengthened the lock.
page=$(post 'user=admin&pass=pelvo&end=1')
case "$page" in *"$locked "*) ;; *) fail "the first address is no longer locked: $page" ;; esac
again=$(seconds "$page")
[ "$again" -le "$first" ] || fail "the lock grew from $first to $again seconds"
expect_eq "$(nrvseg get 'reserved+56' u8)" 5 "failures after the refused tries"
expect_eq "$(nrvseg get 'reserved+60' u32)" "$until" "end of the lock after the refused tries"

# One event for the lock-out, in the event log and in syslog, with the address.
event='Login locked: admin (from 192.168.0.20)'
wait_for "no lock-out event in syslog: $(grep NRV_Event $syslog | tail -3)" 30 \
  grep -qF "NRV_Event: $event" "$syslog"
wait_for "no lock-out event in event.log" 30 grep -aqF "$event" /home/nrv/download/event.log
expect_eq "$(grep -c 'NRV_Event: Login locked: admin' "$syslog")" 1 "lock-out events in syslog"
fi

if in_part strangers; then
# A user and a name that is no account, side by side one try after the
# other: the same pages (the fifth with its lock), so the answers do not
# tell which name exists.
for i in 1 2 3 4 5; do
  post "user=nrv&pass=guess$i&end=1" >/tmp/user &
  user=$!
  post "user=nobody&pass=guess$i&end=1" >/tmp/stranger &
  wait "$user" $!
  a=$(cat /tmp/user)
  expect_eq "$(cat /tmp/stranger)" "$a" "page of try $i for a stranger"
done
case "$a" in *"$wrong<br>"$'\n'"$locked 60 seconds. $uncounted"*) ;; *) fail "fifth failure: $a" ;; esac
wait_for "no lock-out event for the stranger" 30 grep -q 'NRV_Event: Login locked: nobody' "$syslog"
fi

if in_part events; then
# Three more names that are no account, locked at once, and then a user
# (eve, named in the segment): each lock-out has its event, the strangers'
# as the user's.
nrvseg set 'user_table+69' text21 eve >/dev/null
tries=()
for name in ghost1 ghost2 ghost3; do
  for i in 1 2 3 4 5; do
    post "user=$name&pass=guess$i&end=1" 192.168.0.99 >/dev/null &
    tries+=($!)
  done
done
wait "${tries[@]}"
tries=()
for i in 1 2 3 4 5; do
  post "user=eve&pass=guess$i&end=1" 192.168.0.55 >/dev/null &
  tries+=($!)
done
wait "${tries[@]}"
wait_for "no lock-out event for the user" 30 grep -qF 'NRV_Event: Login locked: eve (from 192.168.0.55)' "$syslog"
for name in ghost1 ghost2 ghost3; do
  wait_for "no lock-out event for $name" 30 grep -qF "NRV_Event: Login locked: $name (from 192.168.0.99)" "$syslog"
done
fi
echo "login lock-out ($scenario_part): ok"
