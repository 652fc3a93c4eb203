#!/bin/bash
# Debian's Apache in the board with our configuration: it runs the CGIs as
# the web user in the segment creator's group, hands a query without "=" to
# them as their only argument, and logs neither query strings nor Referers.
# A CGI outside the group cannot attach and says so on its page.
set -eu
. "$(dirname "$0")/lib.sh"

url=http://127.0.0.1:8080
nrvseg fixture tests/web/login.fixture
sim/web start
trap 'sim/web stop' EXIT

# The CGI's identity, from a probe beside our programs.
printf '#!/bin/sh\nprintf "Content-Type: text/plain\\n\\n"\nid -u; id -G; echo "$#:$1"\n' > /home/hb2/web/probe.cgi
chmod 755 /home/hb2/web/probe.cgi
probe=$(curl -sS "$url/probe.cgi?0123456789")
echo "CGI runs as uid $(echo "$probe" | sed -n 1p), groups $(echo "$probe" | sed -n 2p)"
expect_eq "$(echo "$probe" | sed -n 3p)" "1:0123456789" "argument of a query without ="
if [ "$NRV_BOARD_UIDS" = two ]; then
  expect_eq "$(echo "$probe" | sed -n 1p)" 1000 "CGI uid"
  case " $(echo "$probe" | sed -n 2p) " in *" 0 "*) ;; *) fail "CGI not in the segment's group: $probe" ;; esac
  # Outside the group: no attach, a page that names the call, status 1.
  status=0
  page=$(cd /home/hb2/web && REQUEST_METHOD=GET setpriv --reuid 1000 --regid 1000 --clear-groups ./nrvlogin.cgi) || status=$?
  expect_eq "$status" 1 "exit status outside the group"
  case "$page" in "Content-Type: text/html"*"<p>Error 'sem"*) echo "outside the group: refused" ;; *) fail "page outside the group: $page" ;; esac
else
  echo "one-uid board: the uid checks are skipped"
fi

# Login through the server; the sign-out link's digits reach nrvlogin as argv[1].
page=$(curl -sS --data 'user=admin&pass=pelvo&end=1' -H "Referer: $url/?4711" "$url/nrvlogin.cgi")
number=$(nrvseg get admin_session+4 u32)
case "$page" in *"nrvstatus.cgi?100010117$(printf %.10u "$number")"*) ;; *) fail "redirect: $page" ;; esac
curl -sS -H 'Referer: http://x/?4711' "$url/nrvlogin.cgi?$(printf '012010117%.10u' "$number")" | grep -q "signed out" || fail "sign-out page"
expect_eq "$(nrvseg get admin_session u8)" 0 "session after the sign-out through the server"
curl -sS -o /dev/null "$url/nrvlogin.html"
expect_eq "$(curl -sS -o /dev/null -w '%{content_type}' "$url/nrvlogin.html")" "text/html; charset=utf-8" "content type"

sim/web stop
trap - EXIT
grep -q "$number\|4711\|[Rr]eferer" /var/log/apache2/access.log /var/log/apache2/error.log && fail "a log holds a query or Referer"
grep -q '"GET /nrvlogin.cgi HTTP' /var/log/apache2/access.log || fail "access log: $(cat /var/log/apache2/access.log)"
echo "web server: ok"
