#!/bin/bash
# Whether a name is an account shows in no answer of the login program. Ten
# made-up names fail, from ten addresses and then from one; a new made-up
# name and the two accounts, each from a new address, get the same page.
# Then a made-up name and an account are guessed from new addresses side by
# side: the same page try by try, the tenth failure locking both for new
# places.
# Argument: "rows" (the made-up names' rows) or "side-by-side" (the guesses
# side by side, after two failures of each name as the rows leave them), all
# by default.
set -eu
. "$(dirname "$0")/lib.sh"
scenario_parts "${1:-all}" rows side-by-side

# post FORM ADDRESS: the form posted from the client at ADDRESS.
post() {
  printf '%s' "$1" | (cd /home/hb2/web &&
    REQUEST_METHOD=POST CONTENT_LENGTH=${#1} REMOTE_ADDR=$2 HTTP_HOST=hb2 HTTP_ORIGIN=http://hb2 \
      ${NRV_EMULATOR:-} ./nrvlogin.cgi)
}
wrong='Wrong user name or password'
name_locked='Too many failed logins for this name from new addresses: try again in'

nrvseg fixture tests/web/login.fixture
# A key of the test's own for the name places (four words at the start of
# the reserved region): which names share a place is the same at every run.
for word in 0 4 8 12; do nrvseg set "reserved+$word" u32 $((0x5eed0101 + word)) >/dev/null; done

# same_answer NET: nosuchname, nrv and admin with a wrong password, each
# from its own new address in NET: one page for all three, no lock.
same_answer() {
  local n=0 name
  for name in nosuchname nrv admin; do
    n=$((n + 1))
    post "user=$name&pass=guess&end=1" "$1.$n" >"/tmp/answer.$name" &
  done
  wait
  case "$(cat /tmp/answer.nrv)" in *"$wrong"*) ;; *) fail "$1: the account's page: $(cat /tmp/answer.nrv)" ;; esac
  grep -q 'Too many' /tmp/answer.nrv && fail "$1: the account was locked: $(cat /tmp/answer.nrv)"
  for name in nosuchname admin; do
    cmp -s /tmp/answer.nrv "/tmp/answer.$name" ||
      fail "$1: $name's page differs from nrv's: $(diff /tmp/answer.nrv "/tmp/answer.$name")"
  done
}

if in_part rows; then
# Rows: the ten made-up names' addresses (one each, or one for all), then the
# net of the three answers.
for row in 'ghost 10.0.1.%d 10.0.3' 'spook 10.0.2.1 10.0.3.1'; do
  read -r stem address net <<<"$row"
  for i in $(seq 10); do
    # shellcheck disable=SC2059
    post "user=$stem$i&pass=guess&end=1" "$(printf "$address" "$i")" >/dev/null &
  done
  wait
  same_answer "$net"
done
fi

if in_part side-by-side; then
# Alone, the part starts as the rows leave the names: two failures each
# from new addresses.
if ! in_part rows; then
  for n in 1 2; do
    post "user=nosuchname&pass=guess&end=1" "10.0.7.$n" >/dev/null &
    post "user=nrv&pass=guess&end=1" "10.0.8.$n" >/dev/null &
  done
  wait
fi
# Side by side from new addresses, the made-up name and the account of the
# answers above: two failures each so far, so the eighth makes ten.
for i in $(seq 8); do
  post "user=nosuchname&pass=guess$i&end=1" "10.0.4.$i" >/tmp/madeup &
  post "user=nrv&pass=guess$i&end=1" "10.0.5.$i" >/tmp/account &
  wait
  cmp -s /tmp/account /tmp/madeup || fail "try $i: the made-up name's page differs: $(diff /tmp/account /tmp/madeup)"
  [ "$i" = 8 ] || ! grep -q 'Too many' /tmp/account || fail "try $i locked: $(cat /tmp/account)"
done
case "$(cat /tmp/account)" in *"$wrong<br>"$'\n'"$name_locked 60 seconds."*) ;; *) fail "eighth try: $(cat /tmp/account)" ;; esac
for name in nosuchname nrv; do
  post "user=$name&pass=guess&end=1" 10.0.6.1 >"/tmp/after.$name" &
done
wait
for name in nosuchname nrv; do
  grep -qF "$name_locked" "/tmp/after.$name" || fail "$name not locked for new places: $(cat "/tmp/after.$name")"
done
fi
echo "login names tell nothing ($scenario_part): ok"
