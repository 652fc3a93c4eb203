#!/bin/bash
# Runs on the host: two `make web` boards on two ports each keep their own
# pages, a third on a port in use is refused, and stopping one leaves the
# other served.
set -eu
. "$(dirname "$0")/../board/lib.sh"

out=$(mktemp -d)
groups=()
# (A background job of a script ignores SIGINT: SIGTERM, as a stop ends it.)
stop_board() { kill -TERM -- "-$1" 2>/dev/null || true; }
trap 'for g in "${groups[@]}"; do stop_board "$g"; done; rm -rf "$out"' EXIT

# Two ports nothing listens on (other test runs pick theirs at random too).
in_use() { awk -v p="$(printf ':%04X' "$1")" '$4 == "0A" && substr($2, length($2) - 4) == p { f = 1 } END { exit !f }' /proc/net/tcp /proc/net/tcp6; }
ports=()
while [ ${#ports[@]} -lt 2 ]; do
  p=$((20000 + RANDOM % 20000))
  in_use "$p" || [ "${ports[0]:-}" = "$p" ] || ports+=("$p")
done

# A board per port, each in its own process group, ended as a whole.
declare -A unit_name=([0]=IO-Rack1 [1]=PDU-Rack1)
scenario=("config-pages.scn 1:2" "power.scn 1:9")
for i in 0 1; do
  setsid sim/open-web "${ports[$i]}" "${scenario[$i]}" >"$out/$i" 2>&1 &
  groups+=($!)
done
overview() {
  curl -sS --max-time "$(hang_limit 20)" "http://127.0.0.1:$1/nrvstatus.cgi?$(printf '%03d%02d%02d17%.10u' 100 1 1 4294967295)" 2>&1 |
    grep -o 'IO-Rack1\|PDU-Rack1' | head -1 || true
}
for i in 0 1; do
  wait_for "board $i did not come up" 120 grep -q '^The pages' "$out/$i"
done
for i in 0 1; do
  expect_eq "$(overview "${ports[$i]}")" "${unit_name[$i]}" "unit 1 on port ${ports[$i]} with both boards up"
done

# A third board on the first one's port takes nothing from it.
status=0
sim/open-web "${ports[0]}" "power.scn 1:9" >"$out/third" 2>&1 || status=$?
expect_eq "$status" 1 "status of a board on a port in use"
grep -q "port ${ports[0]} is in use" "$out/third" || fail "no refusal: $(cat "$out/third")"
expect_eq "$(overview "${ports[0]}")" IO-Rack1 "unit 1 on the first port after the refusal"

# The first ended: the second is still served.
stop_board "${groups[0]}"
wait "${groups[0]}" || true
expect_eq "$(overview "${ports[1]}")" PDU-Rack1 "unit 1 on the second port with the first board gone"
echo "open_web_ports: ok"
