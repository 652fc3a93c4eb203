# Helpers of the scenarios in which a unit misses the first send of a change
# posted to it (sourced, not a scenario of its own): rows of posts, each to a
# unit that is silent when the change first goes out, run side by side on the
# units of one board, and judged by what the unit then holds (the
# simulator's record), what a fresh page shows and what the event log says.
. "$(dirname "${BASH_SOURCE[0]}")/439-config-post-lib.sh"

event_log=/home/nrv/download/event.log

# sim_past T S: the simulator has logged a line stamped S seconds after T
# (its own clock): the time of a silence is judged by it.
sim_past() { awk -v t="$1" -v s="$2" '$1 > t + s { found = 1; exit } END { exit !found }' /board/log/unitsim; }
# set_stamp UNIT: the stamp of the unit's last change by `unitsim set`.
set_stamp() { awk -v u="$1" '$2 == u && $3 == "set" { t = $1 } END { print t }' /board/log/unitsim; }
# first_j_stamp UNIT: the stamp of the first "J" the unit received since the mark.
first_j_stamp() {
  tail -n +"$((log_mark + 1))" /board/log/unitsim |
    awk -v u="$1" '$2 == u && $3 == "rx" && $4 ~ /^J/ { print $1; exit }'
}
# took UNIT ERE: the unit answered a request matching ERE since the mark
# (its next line in the log is an answer).
took() {
  tail -n +"$((log_mark + 1))" /board/log/unitsim | awk -v u="$1" '
    $2 != u { next }
    $3 == "tx" && asked != "" { print asked }
    { asked = $3 == "rx" ? substr($0, index($0, " rx ") + 4) : "" }' | grep -Eq -- "$2"
}
# holds UNIT CHECK: "tx ERE" an answer of the unit since the mark matches
# ERE (it holds the value); "took ERE" as took.
holds() {
  case $2 in
    tx\ *) answers_since "$1" | grep -Eq -- "${2#tx }" ;;
    took\ *) took "$1" "${2#took }" ;;
    *) fail "no such check: $2" ;;
  esac
}
# recent UNIT: the unit's frames since the mark but its polls and their
# answers, for a failure's message.
recent() {
  tail -n +"$((log_mark + 1))" /board/log/unitsim |
    awk -v u="$1" '$2 == u && $4 !~ /^([VPIZA]|\\x02[vpiza])/ { print $3, substr($0, index($0, $3) + 3, 60) }' | tail -12
}
# row_wait MESSAGE UNIT SECONDS CMD...: until CMD succeeds, or fails with
# the message and what the unit was sent and answered meanwhile.
row_wait() {
  local message=$1 unit=$2 end=$((SECONDS + $(hang_limit "$3")))
  shift 3
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || fail "$message; unit $unit since the post: $(recent "$unit" | tr '\n' ';')"
    sleep 0.1
  done
}
# given_up UNIT: the event log's lines of changes to the unit given up.
given_up() { grep -E "Unit $1 \(.*(not taken|did not take|given up)" "$event_log" || true; }

# miss_rows: rows from standard input, "UNIT SUB|FORM|MISS|HOLDS|PAGE|EVENT",
# one unit per row, run side by side. Each row's unit misses the first send
# of FORM (pN=V&..., posted with its OK button) to tab SUB: MISS "unit" keeps
# the whole unit silent for 6 s, "unit SETTING..." too, the unit changing
# itself so meanwhile (a simulator setting), "module M" keeps module M
# silent until the unit has been sent a "J", and 2 s more. Then the unit
# holds HOLDS (checks as holds, ", " between them), a fresh page shows PAGE
# (pN=V&... as its form posts them), and the event log has a line matching
# EVENT, with the page's note of a change not taken; with EVENT "-" there is
# neither.
miss_rows() {
  local -a at forms misses checks pages events started off
  local n=0 i a f m h p e unit sub page check left
  off=()
  while IFS='|' read -r -u 3 a f m h p e; do
    at[n]=$a forms[n]=$f misses[n]=$m checks[n]=$h pages[n]=$p events[n]=$e
    n=$((n + 1))
  done 3<&0
  mark_log
  for ((i = 0; i < n; i++)); do
    read -r unit sub <<<"${at[i]}"
    case ${misses[i]} in
      module\ *) units "$unit" "${misses[i]}" silent on ;;
      unit*) units "$unit" silent on ;;
      *) fail "${at[i]}: no such miss: ${misses[i]}" ;;
    esac
    started[i]=$(set_stamp "$unit")
    page=$(cfg_post 67 "$unit" "$sub" "$admin_slot" "${forms[i]}&ok=OK")
    case "$(done_line "$page")" in Saved.*) ;; *) fail "${at[i]}: ${forms[i]} not saved: $page" ;; esac
    [[ ${misses[i]} != unit\ * ]] || units "$unit" ${misses[i]#unit }
  done
  # The silences end by the simulator's clock; a module's once the first
  # send has gone to it.
  silence_over() {
    local i unit sent
    for ((i = 0; i < n; i++)); do
      [ -z "${off[i]:-}" ] || continue
      read -r unit _ <<<"${at[i]}"
      case ${misses[i]} in
        module\ *)
          sent=$(first_j_stamp "$unit")
          [ -n "$sent" ] && sim_past "$sent" 2 || continue
          units "$unit" "${misses[i]}" silent off ;;
        *)
          sim_past "${started[i]}" 6 || continue
          units "$unit" silent off ;;
      esac
      off[i]=1
    done
    [ "${#off[@]}" -eq "$n" ]
  }
  local end=$((SECONDS + $(hang_limit 60)))
  until silence_over; do
    for ((i = 0; i < n; i++)); do
      [ $SECONDS -lt $end ] || [ -n "${off[i]:-}" ] ||
        fail "${at[i]}: ${misses[i]} silent, and no first send to it: $(recent "${at[i]%% *}" | tr '\n' ';')"
    done
    sleep 0.1
  done
  for ((i = 0; i < n; i++)); do
    read -r unit sub <<<"${at[i]}"
    left=${checks[i]}
    while [ -n "$left" ]; do
      check=${left%%, *}
      [ "$check" = "$left" ] && left= || left=${left#*, }
      row_wait "${at[i]}: after ${forms[i]} unit $unit never answered $check" "$unit" 90 holds "$unit" "$check"
    done
    fresh_page_shows() { page_holds "$(cfg_page 47 "$unit" "$sub" "$admin_slot")" "${pages[i]}" 2>/dev/null; }
    row_wait "${at[i]}: a fresh page after ${forms[i]} lacks ${pages[i]}" "$unit" 60 fresh_page_shows
    if [ "${events[i]}" = - ]; then
      expect_eq "$(given_up "$unit")" "" "${at[i]}: changes given up after ${forms[i]}"
      case "$(cfg_page 47 "$unit" "$sub" "$admin_slot")" in
        *'id="not-taken"'*) fail "${at[i]}: the page tells of a change not taken after ${forms[i]}" ;;
      esac
    else
      told() { grep -Eq -- "${events[i]}" "$event_log"; }
      row_wait "${at[i]}: no event ${events[i]}: $(given_up "$unit")" "$unit" 30 told
      case "$(cfg_page 47 "$unit" "$sub" "$admin_slot")" in
        *'id="not-taken"'*) ;;
        *) fail "${at[i]}: the page does not tell of the change not taken after ${forms[i]}" ;;
      esac
    fi
  done
}
