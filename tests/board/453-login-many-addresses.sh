#!/bin/bash
# Guessing the administrator's password from many addresses: every minute of
# nrvlogin's clock sixteen clients try a wrong password at once, each from an
# address not used before (IPv4 and IPv6 of other /64s). nrvlogin's answers
# tell which passwords it checked: at most 20 in the first ten minutes of its
# clock (libfaketime holds one clock for every program of a round, read from
# one file, so a slow machine stretches nothing).
# Meanwhile the administrator, at the address it signed in from before, signs
# in at once every round. The lock-out has one event in ten minutes; the
# next one tells how many tries were refused meanwhile.
set -eu
. "$(dirname "$0")/149-nrv-main-lib.sh"

faketime_lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
[ -n "$faketime_lib" ] || fail "libfaketime missing (scripts/bootstrap installs faketime)"
base=$EPOCHSECONDS
FAKE_CLOCK=/board/faketime

# at SECOND: every nrvlogin's clocks (the monotonic one too) stand still at
# SECOND of the run until the next call.
at() { printf '%(%Y-%m-%d %H:%M:%S)T\n' $((base + $1)) >"$FAKE_CLOCK"; }
# post FORM ADDRESS [again]: the form posted from the client at ADDRESS to
# the device's own address. "again": a try whose way through nrvlogin a try
# with the leak check took before; the sanitizer build checks it for every
# other fault, but not for leaks at its exit, a check that triples a run's
# time (the rounds make some 270 runs on two cores).
post() {
  # The preload comes before the sanitizer's runtime in a sanitizer build.
  printf '%s' "$1" | (cd /home/hb2/web &&
    REQUEST_METHOD=POST CONTENT_LENGTH=${#1} REMOTE_ADDR=$2 HTTP_HOST=192.168.0.190 \
      HTTP_ORIGIN=http://192.168.0.190 LD_PRELOAD=$faketime_lib FAKETIME_TIMESTAMP_FILE=$FAKE_CLOCK \
      FAKETIME_NO_CACHE=1 ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0${3:+:detect_leaks=0} \
      exec ${NRV_EMULATOR:-} ./nrvlogin.cgi)
}
# guesser N: address is that of the Nth wrong try, none used twice. (The
# rounds' own steps start no process they can do without: the machine's
# time goes to the tries.)
guesser() {
  if (($1 % 2)); then address="2001:db8:$(($1 / 2)):1::7"; else
    local m=$(($1 / 2))
    address="$((m < 250 ? 198 : 203)).$((m < 250 ? 51 : 0)).$((m < 250 ? 100 : 113)).$((1 + m % 250))"
  fi
}
wrong='Wrong user name or password'
name_locked='Too many failed logins for this name from new addresses: try again in'
home=192.0.2.10
syslog=/board/log/syslog

start_daemon
at 0
post 'user=admin&pass=pelvo&end=1' $home | grep -q 'URL=nrvstatus.cgi?100010117' ||
  fail "the administrator's first sign-in was refused"

# Rounds until a password is checked ten minutes after the first: that
# failure's lock-out has the next event.
checked_early=0 refused_total=0 refused_before=0 last_round=
for round in $(seq 0 30); do
  second=$((60 * round))
  at $second
  tries=()
  for ((i = 0; i < 16; i++)); do
    # The leak check on the first round and on one try of every later one.
    again=
    [ "$round" -eq 0 ] || [ "$i" -eq 0 ] || again=again
    guesser $((16 * round + i))
    post "user=admin&pass=guess$round.$i&end=1" "$address" $again >/tmp/try$i &
    tries+=($!)
  done
  post 'user=admin&pass=pelvo&end=1' $home >/tmp/home &
  tries+=($!)
  wait "${tries[@]}"
  IFS= read -r -d '' page </tmp/home || true
  case "$page" in *'URL=nrvstatus.cgi?100010117'*) ;; *) fail "round $round: the administrator at home was refused: $page" ;; esac
  checked=0 refused=0
  for ((i = 0; i < 16; i++)); do
    IFS= read -r -d '' page </tmp/try$i || true
    case "$page" in
      *"$wrong"*) checked=$((checked + 1)) ;;
      *"$name_locked"*) refused=$((refused + 1)) ;;
    esac
  done
  expect_eq $((checked + refused)) 16 "round $round: answers either checked or refused by the name's lock"
  [ "$round" -gt 0 ] || expect_eq "$checked" 10 "passwords checked in the first round"
  [ $second -ge 600 ] || checked_early=$((checked_early + checked))
  refused_total=$((refused_total + refused))
  if [ $second -ge 600 ] && [ "$checked" -gt 0 ]; then last_round=$round; break; fi
  [ "$round" -gt 0 ] || refused_before=$refused
done
[ -n "$last_round" ] || fail "no password checked between ten minutes and half an hour"
[ $checked_early -le 20 ] || fail "$checked_early passwords checked in the first ten minutes"
echo "passwords checked in the first ten minutes: $checked_early"

# Two events: the first lock-out's, and the one after ten minutes with the
# tries refused since the first (those of its round and of the first round
# may each come before or after an event).
wait_for "no second lock-out event: $(grep 'Login locked' $syslog | tail -3)" 30 \
  grep -q 'NRV_Event: Login locked: admin (from .*); [0-9]* tries refused since the last such event' "$syslog"
expect_eq "$(grep -c 'NRV_Event: Login locked: admin' "$syslog")" 2 "lock-out events of the administrator"
told=$(sed -n 's/.*NRV_Event: Login locked: admin (from .*); \([0-9]*\) tries refused.*/\1/p' "$syslog")
[ "$told" -ge $((refused_total - refused - refused_before)) ] && [ "$told" -le "$refused_total" ] ||
  fail "the event told $told refused tries; $refused_total were refused in all, $refused_before in the first round, $refused in the last"
echo "login from many addresses: ok"
