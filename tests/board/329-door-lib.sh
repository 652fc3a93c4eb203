# Helpers of the door scenarios (sourced, not a scenario of its own): the
# access unit of access-door.scn set up, its door 1 locked, codes allowed.
. "$(dirname "$0")/349-monitor-lib.sh"

locked_door() {
  start_monitoring access-door.scn
  set_up_unit1
  nrvseg set 'unit_config[0]+4512' i32 1 >/dev/null
  nrvseg set 'unit_config[0]+4672' i32 3 >/dev/null
  nrvseg set 'unit_config[0]+0' u8 1 >/dev/null
  wait_for "door 1 not locked" 60 field_is 'unit_status[0]+3761' u8 13
}

# open_by WHO FIELD: a client's open request (4) in its byte is taken and the
# unlock reaches the unit.
unlocked() { grep -q ' rx O01D0001' /board/log/unitsim; }
open_by() {
  nrvseg set "$2" u8 4 >/dev/null
  wait_for "$1: request not taken" 10 field_is "$2" u8 0
  wait_for "$1: no unlock at the unit" 10 unlocked
}
