#!/bin/bash
# Limits posted for a power strip's phase and a power module's current, each
# with "Saved.", end up held by the unit however it misses their first "B":
# one module silent, the whole unit silent for 6 s, a slow line, a strip
# that takes "B" without answering, a strip reporting news all along. A unit
# that answers without taking them, or that changes them itself during a
# silence, keeps its own: the page shows the unit's limits with a note on
# the row until its next edit, and the event log names the unit, the slot
# and the value not taken. Judged by the simulator's record of what the unit
# holds, the event log and the page.
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"

start_live
play power.scn 1:9 2:18
nrvseg set general_settings+5 u8 1 >/dev/null
events=/home/nrv/download/event.log

# holds UNIT MODULE SLOT: "LOW WARNING HIGH" of the slot (1..10) as the
# simulator last recorded them, taken from a "B" or set by the scenario.
holds() {
  awk -v u="$1" -v m="$2" -v k="$3" '
    $2 == u && ($3 == "holds" || $3 == "set") {
      for (i = 4; i + 5 <= NF; i++)
        if ($i == "module" && $(i + 1) == m && $(i + 2) == "limit" && $(i + 3) == k) held = $(i + 4) " " $(i + 5) " " $(i + 6)
    }
    END { print held }' /board/log/unitsim
}
holds_is() { [ "$(holds "$1" "$2" "$3")" = "$4" ]; }
# shown UNIT SUB FIELD: the value of a limit field on the unit's page.
shown() { cfg_page 47 "$1" "$2" "$admin_slot" | grep -o "name=\"$3\"[^>]*value=\"[^\"]*\"" | sed 's/.*value="//; s/"$//'; }
shown_is() { [ "$(shown "$1" "$2" "$3")" = "$4" ]; }
noted() { cfg_page 47 "$1" "$2" "$admin_slot" | grep -q 'id="limits-not-taken"'; }
# The event log's texts (time stamp and kind cut off) that it did not hold
# at the row's mark: the log is written whole, newest first.
events_since() {
  grep -a '\[Info\]' "$events" | grep -avxFf /tmp/events.mark | sed 's/^[^]]*\] //; s/\r$//' || true
}
told() { events_since | grep -qxF "$1"; }
# unanswered UNIT ERE N: N requests matching ERE went to the unit since the
# mark and the next thing on its line was another request, not an answer.
unanswered() {
  tail -n +"$((log_mark + 1))" /board/log/unitsim | awk -v u="$1" -v re="$2" -v n="$3" '
    $2 != u || ($3 != "rx" && $3 != "tx") { next }
    $3 == "tx" { waiting = 0; next }
    { if (waiting) count++; waiting = substr($0, index($0, " rx ") + 4) ~ re }
    END { exit !(count >= n) }'
}
sent_since() { requests_since "$1" | grep -c "^B" || true; }

# One row, "UNIT|SUB|FIELD|VALUE|MISS|SENDS|LOW WARNING HIGH|SHOWN|TOLD": on
# page 47 of UNIT at SUB, FIELD posted as VALUE while the unit misses it by
# MISS; the unit gets SENDS "B" for it, and afterwards the simulator holds
# LOW WARNING HIGH in its module 1's slot (9 of the strip, 1 of the power
# module), the page's FIELD shows SHOWN ("-": a field the page does not
# show, posted as a script would), and TOLD is the event line ("-": the
# edit is held, with no event and no note).
#   module-silent  module 1 silent until a "B" to it went unanswered
#   unit-silent    the whole unit silent for 12 requests (6 s) after a "B"
#   slow           characters at line pace, answers 350 ms after a request
#   no-answer      "B" taken without an answer
#   reporting      module 1 reports news after every request, until it holds them
#   own            module 1 silent; meanwhile its warning limit becomes 4.5 A
#   refuse         module 1 answers "B" without taking it
row() {
  local unit=$1 sub=$2 field=$3 value=$4 miss=$5 sends=$6 held=$7 show=$8 tell=$9 slot=9 body page low warning high
  [ "$unit" = 2 ] || slot=1
  mark_log
  grep -a '\[Info\]' "$events" >/tmp/events.mark || true
  case $miss in
    module-silent | own) units "$unit" module 1 silent on ;;
    unit-silent) units "$unit" silent on ;;
    slow) units "$unit" pace line , turnaround 350 ;;
    no-answer) units "$unit" limit_answer none ;;
    reporting) units "$unit" module 1 pending 2 ;;
    refuse) units "$unit" module 1 refuse on ;;
  esac
  if [ "$show" = - ]; then
    body="p021=0&$field=$value&ok=OK"
  else
    body=$(typed "$(pairs "$(cfg_page 47 "$unit" "$sub" "$admin_slot")")" "$field=$value")
  fi
  page=$(cfg_post 67 "$unit" "$sub" "$admin_slot" "$body")
  case "$(done_line "$page")" in Saved.*) ;; *) fail "$miss: $field=$value not saved: $page" ;; esac
  case $page in *'id="limits-not-taken"'*) fail "$miss: the answer to a new edit carries the last one's note" ;; esac
  case $miss in
    module-silent | unit-silent | own)
      wait_for "$miss: no B to unit $unit unanswered" 30 unanswered "$unit" '^B' 1
      [ "$miss" != unit-silent ] || wait_for "$miss: the unit not asked 12 times more" 60 unanswered "$unit" . 13
      if [ "$miss" = own ]; then
        read -r low warning high <<<"$(holds "$unit" 1 "$slot")"
        units "$unit" module 1 limit "$slot" "$low" 45 "$high"
      fi
      expect_eq "$(sent_since "$unit")" 1 "$miss: B sent while the unit was silent"
      if [ "$miss" = unit-silent ]; then units "$unit" silent off; else units "$unit" module 1 silent off; fi ;;
    reporting)
      wait_for "$miss: unit $unit never took the limits" 60 holds_is "$unit" 1 "$slot" "$held"
      units "$unit" module 1 pending off ;;
  esac
  if [ "$tell" = - ]; then
    wait_for "$miss: unit $unit holds $(holds "$unit" 1 "$slot"), not $held" 60 holds_is "$unit" 1 "$slot" "$held"
  else
    wait_for "$miss: no event '$tell': $(cat "$events")" 60 told "$tell"
    expect_eq "$(holds "$unit" 1 "$slot")" "$held" "$miss: what the unit holds"
  fi
  if [ "$show" != - ]; then
    wait_for "$miss: the page shows $(shown "$unit" "$sub" "$field") for $field, not $show" 30 shown_is "$unit" "$sub" "$field" "$show"
    if [ "$tell" = - ]; then
      ! noted "$unit" "$sub" || fail "$miss: a held edit noted as not taken"
    else
      noted "$unit" "$sub" || fail "$miss: the row carries no note"
    fi
  fi
  expect_eq "$(sent_since "$unit")" "$sends" "$miss: B sent to unit $unit"
  expect_eq "$(events_since)" "${tell#-}" "$miss: events since the post"
  case $miss in
    slow) units "$unit" pace instant , turnaround 0 ;;
    no-answer) units "$unit" limit_answer b ;;
    refuse) units "$unit" module 1 refuse off ;;
  esac
}

# Strip 2's phase current (slot 9: low 0.0, warning 7.0, high 13 A as set
# up) and power module 1's current (low 1.0, warning 7.0, high 13 A).
strip='Unit 2 (Strip-2), slot 9 (Current):'
while IFS='|' read -r -u 3 unit sub field value miss sends held show tell; do
  row "$unit" "$sub" "$field" "$value" "$miss" "$sends" "$held" "$show" "$tell"
done 3<<ROWS
2|9|p165|5|module-silent|2|0 50 130|5.0|-
2|9|p164|12|unit-silent|2|0 50 120|12|-
2|9|p166|1|slow|1|10 50 120|1.0|-
2|9|p165|4|no-answer|1|10 40 120|4.0|-
2|9|p165|6|reporting|1|10 60 120|6.0|-
2|9|p165|3|own|1|10 45 120|4.5|$strip Warning limit 3.0 A not taken by the unit; it keeps 4.5 A
2|9|p165|2|refuse|3|10 45 120|4.5|$strip Warning limit 2.0 A not taken by the unit; it keeps 4.5 A
2|9|p165|5|module-silent|2|10 50 120|5.0|-
1|1|p104|12|module-silent|2|10 70 120|-|-
ROWS
echo "462 limits seen through: ok"
