#!/bin/bash
# Forms posted into a signed-in browser from another site's page, through
# the board's web server: a post is taken only when its Origin, or without
# one its Referer, is this server and its Host one of the device's own names
# or addresses, with any port (not a name rebound to the device); any other
# is refused with the error page and changes nothing, not even the session's
# time. Every page tells the
# browser to send no Referer to another site and not to show it in another
# site's frame.
# Argument: "origins", "foreign-hosts", "own-hosts" or "elsewhere", the cases
# to run (all by default).
set -eu
. "$(dirname "$0")/lib.sh"
scenario_parts "${1:-all}" origins foreign-hosts own-hosts elsewhere

url=http://127.0.0.1:8080
admin=4294967295
nrvseg fixture tests/web/status.fixture
nrvseg fixture tests/web/login.fixture
stand_in_nrv_main
sim/web start
trap 'sim/web stop' EXIT

# clear HEADER...: the administrator's clear request on the overview, posted
# with the given request headers; prints the page.
clear() { curl -sS --max-time "$(hang_limit 60)" "$@" --data 'clear=x&end=1' "$url/nrvstatus.cgi?102010117$admin"; }

own=$url
rebound=(-H 'Host: evil.example:8080' -H 'Origin: http://evil.example:8080')
not_own="Error 'Form refused: the device takes forms only on pages opened by its own address or name'"

if in_part origins; then
while IFS='|' read -r origin referer taken; do
  args=()
  [ -z "$origin" ] || args+=(-H "Origin: $origin")
  [ -z "$referer" ] || args+=(-H "Referer: $referer")
  nrvseg set 'client_slots[3]' u8 0 >/dev/null
  nrvseg set 'admin_session+8' i32 5 >/dev/null
  page=$(clear "${args[@]}")
  what="Origin '$origin', Referer '$referer'"
  if [ "$taken" = yes ]; then
    expect_eq "$(nrvseg get 'client_slots[3]' u8)" 117 "clear command, $what"
    case "$page" in *'id="units"'*) ;; *) fail "no overview, $what: $page" ;; esac
  else
    case "$page" in *"Error 'Form from another site refused'"*) ;; *) fail "not refused, $what: $page" ;; esac
    expect_eq "$(nrvseg get 'client_slots[3]' u8)" 0 "clear command, $what"
    expect_eq "$(nrvseg get 'admin_session+8' i32)" 5 "session time, $what"
  fi
done <<CASES
$own||yes
|$own/nrvstatus.cgi?100010117$admin|yes
http://EVIL.example||no
http://evil.example|$own/|no
null||no
http://127.0.0.1:8081||no
https://127.0.0.1:8080||no
http://127.0.0.1||no
http://user@127.0.0.1:8080||no
|http://evil.example/page|no
||no
CASES
fi

if in_part foreign-hosts; then
# A page of a name that resolves to the device (DNS rebinding) posts under
# its own origin, but its Host is none of the device's: refused too, with
# the word that forms are taken only under the device's own address or name.
for host in evil.example:8080 evil.example hb2.evil.example:8080 evil.lan.example:8080 '[2001:db8::6]:8080'; do
  nrvseg set 'client_slots[3]' u8 0 >/dev/null
  nrvseg set 'admin_session+8' i32 5 >/dev/null
  page=$(clear -H "Host: $host" -H "Origin: http://$host")
  case "$page" in *"$not_own"*) ;; *) fail "not refused under the foreign Host $host: $page" ;; esac
  expect_eq "$(nrvseg get 'client_slots[3]' u8)" 0 "clear command under the foreign Host $host"
  expect_eq "$(nrvseg get 'admin_session+8' i32)" 5 "session time under the foreign Host $host"
done
fi

if in_part own-hosts; then
# The device's own names pass with any port (a relay, a port forward): the
# loopback ones, its configured address, its host name, that name in the
# configured domains (the kernel's and the resolver's) and its addresses.
nrvseg set net_config+304 text16 192.168.0.190 >/dev/null
domainname corp.example
rm -f /etc/resolv.conf
printf 'nameserver 192.168.0.1\nsearch lan.example\n' >/etc/resolv.conf
ip -6 address add 2001:db8::5/128 dev lo
for host in 127.0.0.1:8080 localhost:8080 localhost:9000 192.168.0.190 192.168.0.190:8888 hb2:8080 \
  hb2.lan.example:8080 HB2.corp.example '[2001:db8::5]:8080' '[2001:db8:0::5]' '[::1]:8080'; do
  nrvseg set 'client_slots[3]' u8 0 >/dev/null
  clear -H "Host: $host" -H "Origin: http://$host" >/dev/null
  expect_eq "$(nrvseg get 'client_slots[3]' u8)" 117 "clear command under Host $host"
done
fi

if in_part elsewhere; then
# The configuration pages and the login program take the same rule: a
# foreign login opens no session.
# refused_elsewhere REFUSAL HEADER...: a configuration post and a login with
# the headers, each refused with that page.
refused_elsewhere() {
  local page refusal=$1 what="headers '${*:2}'"
  shift
  page=$(curl -sS "$@" --data 'p021=0&ok=OK' "$url/nrvget.cgi?67010117$admin")
  case "$page" in *"$refusal"*) ;; *) fail "configuration post not refused, $what: $page" ;; esac
  nrvseg set admin_session u8 0 >/dev/null
  page=$(curl -sS "$@" --data 'user=admin&pass=pelvo&end=1' "$url/nrvlogin.cgi")
  case "$page" in *"$refusal"*) ;; *) fail "login not refused, $what: $page" ;; esac
  expect_eq "$(nrvseg get admin_session u8)" 0 "session after a foreign login, $what"
}
refused_elsewhere "Error 'Form from another site refused'" -H 'Origin: http://evil.example'
refused_elsewhere "$not_own" "${rebound[@]}"
# A login form longer than the pages read is told as such, and opens nothing.
nrvseg set admin_session u8 0 >/dev/null
page=$(curl -sS -H "Origin: $own" --data "user=admin&pass=pelvo&end=$(head -c 3000 /dev/zero | tr '\0' x)" "$url/nrvlogin.cgi")
case "$page" in *'The form was too long and was not read: nothing was changed.'*) ;; *) fail "long login: $page" ;; esac
expect_eq "$(nrvseg get admin_session u8)" 0 "session after a login form too long"
curl -sS -H "Origin: $own" --data 'user=admin&pass=pelvo&end=1' "$url/nrvlogin.cgi" | grep -q 'URL=nrvstatus.cgi' ||
  fail "own login refused"
admin=$(printf %.10u "$(nrvseg get admin_session+4 u32)")

# The headers of every kind of page; the rack picture alone may be framed,
# by the rack page of this server.
for q in "nrvstatus.cgi?100010117$admin" "nrvstatus.cgi?124010117$admin" "nrvget.cgi?47010117$admin" \
  "nrvlogin.cgi?0110101000000000000" "nrvstatus.cgi?170010117$admin"; do
  headers=$(curl -sS -D - -o /dev/null "$url/$q" | tr -d '\r')
  frame=DENY
  case "$q" in *170010117*) frame=SAMEORIGIN ;; esac
  for want in 'Referrer-Policy: same-origin' "X-Frame-Options: $frame" 'Content-Type: text/html'; do
    grep -qx "$want.*" <<<"$headers" || fail "$q: no '$want' in: $headers"
  done
done
fi
echo "cross-site posts ($scenario_part): ok"
