#!/bin/bash
# The configuration that the unit set-up gave every kind of unit the
# simulator plays, with the second language's default names (UTF-8), is
# exported and taken back whole: the import's record checks refuse damage,
# never what the system itself wrote.
set -eu
. "$(dirname "$0")/349-monitor-lib.sh"

events=/home/nrv/download/event.log
# The second language's texts as the first: its default names carry umlauts.
cp /home/hb2/web_f.txt /home/hb2/web_e.txt

# all_set_up: unit 1 is set up, no unit waits as changed or new. A
# set-up takes only the units identified by then: a unit that came later
# and waits as changed is acknowledged again.
unit_state() { nrvseg get "unit_status[$1]+12" u8; }
all_set_up() {
  local u s
  [ "$(unit_state 0)" = 1 ] || return 1
  for u in 1 2 3; do
    s=$(unit_state $u)
    case $s in
      0 | 1 | 7) ;;
      6) nrvseg set 'client_slots[3]+0' u8 1 >/dev/null; return 1 ;;
      *) return 1 ;;
    esac
  done
}

for scenario in config-pages.scn power.scn rack.scn cooling-wireless.scn; do
  start_monitoring $scenario
  wait_for "$scenario: unit 1 not seen as changed" 60 field_is 'unit_status[0]+12' u8 6
  sleep 2
  nrvseg set 'client_slots[3]+0' u8 1 >/dev/null
  wait_for "$scenario: units not set up: $(for u in 0 1 2 3; do unit_state $u; done)" 60 all_set_up
  # The export follows the set-up's save and the units' reports.
  sleep 5
  cp /home/nrv/download/nrv.cfg /board/export.cfg
  cp /board/export.cfg /home/nrv/upload/nrv.cfg
  wait_for "$scenario: the upload was not taken in" 60 test ! -e /home/nrv/upload/nrv.cfg
  # The newest line first; event.log is Latin-1.
  last=$(tr -d '\r' <$events | grep -a 'nrv\.cfg' | head -n 1 | iconv -f latin1 -t utf-8)
  case $last in
    *"nrv.cfg vom "*" übernommen") ;;
    *) fail "$scenario: $last" ;;
  esac
  kill -TERM "$daemon_pid"
  wait "$daemon_pid" || true
  daemon_pid=
  stop_all
  unitbus_pid= unitsim_pid=
  rm -f /home/hb2/NRV.CFG /home/hb2/NRV.CMB /home/hb2/EVENT.LOGS
done
echo "128-transfer-unit-defaults: ok"
