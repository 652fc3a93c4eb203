# Helpers of the live status-view scenarios and sim/demo-allviews (sourced):
# nrv_main, the unit simulator and unitbus with the board's web server, unit
# sets played one after the other, and the pages as the browser gets them.
. "$(dirname "${BASH_SOURCE[0]}")/349-monitor-lib.sh"

live_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
live_session=4294967295

stop_live() {
  "$live_root/sim/web" stop || true
  stop_everything
}

# start_live: the web server (the pages attach to whichever segment is there).
start_live() {
  cd "$live_root"
  "$live_root/sim/web" start >/dev/null
  trap stop_live EXIT
}

# play SCENARIO UNIT:TYPE...: a fresh system (nrv_main without record files,
# the simulator playing the scenario, unitbus) in place of the last one, the
# administrator signed in, until each listed unit (1-4) is set up as its
# type; a unit the daemon finds changed is set up by a re-detection. List
# every unit the pages show: a re-detection sets up only the units identified
# by then, and a rack controller's identification takes the longest.
play() {
  local scenario=$1 unit_type u t end
  shift
  stop_everything
  daemon_pid= unitbus_pid= unitsim_pid=
  rm -f /home/hb2/NRV.* /var/run/unitsim.ctl
  start_monitoring "$scenario"
  cd "$live_root"
  nrvseg set admin_session+4 u32 "$live_session" >/dev/null
  nrvseg set admin_session u8 1 >/dev/null
  for unit_type in "$@"; do
    u=$((${unit_type%:*} - 1)) t=${unit_type#*:} end=$((SECONDS + $(hang_limit 90)))
    until field_is "unit_config[$u]+9" u8 "$t" && field_is "unit_status[$u]+12" u8 1; do
      [ $SECONDS -lt $end ] || fail "unit $((u + 1)) of $scenario not set up as type $t:" \
        "type $(nrvseg get "unit_config[$u]+9" u8), state $(nrvseg get "unit_status[$u]+12" u8)"
      field_is "unit_status[$u]+12" u8 6 && nrvseg set 'client_slots[3]+0' u8 1 >/dev/null
      sleep 0.5
    done
  done
}

# supply_in_use: the board's two supply units back on its bus (start_monitoring
# keeps them off) and taken into use by a re-detection, as a central unit's
# are once its units are set up. The supply page (status page 180, the
# central unit's way back) shows them; with no unit in use it is the overview.
supply_found() { field_is system_state+92 u8 6 && field_is system_state+93 u8 6; }
supply_taken() { field_is general_settings+6 u8 2 && field_is general_settings+7 u8 2; }
supply_in_use() {
  boardsim supply 1 present >/dev/null
  boardsim supply 2 present >/dev/null
  wait_for "supply units not found: $(nrvseg get system_state+92 u8) $(nrvseg get system_state+93 u8)" 30 supply_found
  nrvseg set 'client_slots[3]+0' u8 1 >/dev/null
  wait_for "supply units not taken into use: $(nrvseg get general_settings+6 u16)" 30 supply_taken
}

# page PAGE UNIT [INDEX]: the status page from the web server.
page() {
  curl -sS --max-time "$(hang_limit 20)" "http://127.0.0.1:8080/nrvstatus.cgi?$(printf '%03d%02d%02d17%.10u' "$1" "$2" "${3:-1}" "$live_session")"
}
# shows PAGE UNIT INDEX TEXT...: the page holds every text (tags stripped, blanks folded).
shows() {
  local p=$1 u=$2 i=$3 text want
  shift 3
  text=$(page "$p" "$u" "$i" | sed -e 's/<[^>]*>/ /g' | tr -s ' \n\t' ' ')
  for want in "$@"; do
    case "$text" in *"$want"*) ;; *) echo "page $p of unit $u lacks '$want': $text" >&2; return 1 ;; esac
  done
}
# wait_shows SECONDS PAGE UNIT INDEX TEXT...: until the page holds the texts.
wait_shows() {
  local end=$((SECONDS + $(hang_limit "$1")))
  shift
  until shows "$@" 2>/tmp/shows.err; do
    [ $SECONDS -lt $end ] || fail "$(cat /tmp/shows.err)"
    sleep 0.5
  done
}
