# Helpers of the configuration-post scenarios (sourced, not a scenario of its
# own): nrv_main, unitbus and the simulated units behind the board's web
# server, users with rights on one unit, and forms posted to nrvget as a
# browser posts them.
. "$(dirname "${BASH_SOURCE[0]}")/239-views-live-lib.sh"

admin_slot=17

# grant SLOT UNIT BITS: user SLOT (1..16) holds BITS (1 view, 2 change,
# 4 operate) on UNIT (1..4) and nothing elsewhere, and a live session whose
# number is 1000 + SLOT. Set again before each post: the rights live in the
# segment only.
grant() {
  local i=$(($1 - 1))
  nrvseg set "user_table+$((720 + 4 * i))" u32 $(($3 << (8 * ($2 - 1)))) >/dev/null
  nrvseg set "sessions[$i]+4" u32 $((1000 + $1)) >/dev/null
  nrvseg set "sessions[$i]" u8 1 >/dev/null
}

# cfg_query PAGE UNIT SUB SLOT: the 18-digit query of nrvget.
cfg_query() {
  local session=$((1000 + $4))
  [ "$4" -eq "$admin_slot" ] && session=$live_session
  printf '%02d%02d%02d%02d%.10u' "$1" "$2" "$3" "$4" "$session"
}

# cfg_post PAGE UNIT SUB SLOT FORM: the page nrvget answers to the posted form.
cfg_post() {
  curl -sS --max-time "$(hang_limit 60)" -H 'Origin: http://127.0.0.1:8080' --data "$5" "http://127.0.0.1:8080/nrvget.cgi?$(cfg_query "$1" "$2" "$3" "$4")"
}

# cfg_page PAGE UNIT SUB SLOT: the page nrvget shows.
cfg_page() { curl -sS --max-time "$(hang_limit 60)" "http://127.0.0.1:8080/nrvget.cgi?$(cfg_query "$1" "$2" "$3" "$4")"; }

# refused PAGE WHAT: the page is the no-rights page (text 210) and nothing
# besides: one document, no form.
refused() {
  case "$1" in *"You have no rights for this page"*) ;; *) fail "$2: no refusal: $1" ;; esac
  expect_eq "$(grep -c '<html' <<<"$1")" 1 "$2: documents printed"
  case "$1" in *"<form"*) fail "$2: a form follows the refusal" ;; esac
  return 0
}

# pairs PAGE: the body a browser posts of the page's form untouched, OK
# pressed (URL-encoded, in page order).
pairs() { printf '%s' "$1" > /tmp/page.html; python3 "$live_root/tests/web/config/form_pairs.py" /tmp/page.html | cut -f2; }
# page_holds PAGE PAIRS: the page's form, posted untouched, carries each pN=V of PAIRS.
page_holds() {
  local body pair
  body="&$(pairs "$1")&"
  for pair in ${2//&/ }; do
    [[ $body == *"&$pair&"* ]] || { echo "lacks $pair: $body" >&2; return 1; }
  done
}
# done_line PAGE: the answer's line of what was done.
done_line() { grep -o '<p class="done" id="done">[^<]*' <<<"$1" | sed 's/.*">//'; }

# two_tabs: rows from standard input, "UNIT SUB|A|TAKEN|B|ANSWER|FRAME|AFTER".
# Two pages of the unit's tab are printed together, as two browser tabs of
# the administrator hold them. Tab A posts its page with A typed (pN=V&...),
# or the unit changes by itself (A "unit SETTING...", the simulator's
# setting); TAKEN tells when the unit and the daemon have it ("ADDR TYPE
# VALUE" segment fields and "reports ERE", the unit's answers since A,
# ", " between them; - for nothing to wait for). Then tab B, printed before
# that, posts its page with B typed: its answer says ANSWER and shows AFTER
# (pN=V&... as its form posts them): A's values where B left them as
# printed, B's typed ones. The unit gets a frame matching FRAME (an ERE)
# with B's change, after which a fresh page shows AFTER too.
two_tabs() {
  local at a taken b answer frame after unit sub first second page field
  reports() { answers_since "$unit" | grep -Eq -- "$1"; }
  got_frame() { requests_since "$unit" | grep -Eq -- "$frame"; }
  fresh_page_holds() { page_holds "$(cfg_page 47 "$unit" "$sub" "$admin_slot")" "$after" 2>/dev/null; }
  while IFS='|' read -r -u 3 at a taken b answer frame after; do
    read -r unit sub <<<"$at"
    first=$(pairs "$(cfg_page 47 "$unit" "$sub" "$admin_slot")")
    second=$(pairs "$(cfg_page 47 "$unit" "$sub" "$admin_slot")")
    mark_log
    case $a in
      unit\ *) units "$unit" ${a#unit } ;;
      *)
        page=$(cfg_post 67 "$unit" "$sub" "$admin_slot" "$(typed "$first" "$a")")
        case "$(done_line "$page")" in Saved.*) ;; *) fail "$at: tab A's $a not saved: $page" ;; esac ;;
    esac
    # shellcheck disable=SC2086 # a field: its address, type and value
    [ "$taken" = - ] || while read -r -d , field; do
      case $field in
        reports\ *) wait_for "$at: unit $unit never reported ${field#reports }" 60 reports "${field#reports }" ;;
        *) wait_for "$at: $a not taken: ${field% *} never ${field##* }" 60 field_is $field ;;
      esac
    done <<<"$taken,"
    mark_log
    page=$(cfg_post 67 "$unit" "$sub" "$admin_slot" "$(typed "$second" "$b")")
    expect_eq "$(done_line "$page")" "$answer" "$at: the answer to tab B's $b after $a"
    page_holds "$page" "$after" || fail "$at: tab B's answer after $a"
    wait_for "$at: unit $unit got no frame $frame after tab B's $b" 60 got_frame
    wait_for "$at: a fresh page after tab B's $b lacks $after" 30 fresh_page_holds
  done 3<&0
}

# file_int FILE OFFSET / file_text FILE OFFSET LENGTH: a 32-bit word or a
# NUL-ended text of a record file.
file_int() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }
file_text() { dd if="$1" bs=1 skip="$2" count="$3" 2>/dev/null | tr -d '\0'; }
file_bytes() { od -An -t u1 -j "$2" -N "$3" "$1" | tr -s ' ' | sed 's/^ //'; }

# browse STEP...: the configuration pages' browser driver in Chromium (steps:
# see tests/browser/config_post.js); needs NRV_NODE_MODULES.
browse() { NODE_PATH=$NRV_NODE_MODULES HOME=/tmp node "$live_root/tests/browser/config_post.js" "$@"; }
# line KIND [N]: the Nth finding of that kind (url, value, body, ...) in $out.
line() { echo "$out" | sed -n "s/^$1 //p" | sed -n "${2:-1}p"; }
# config_tables: the access, combination, logic and server tables and the
# test request, as nrvseg dumps them.
config_tables() {
  nrvseg dump access_table 704; nrvseg dump combinations 3200
  nrvseg dump combination_logic 80; nrvseg dump shutdown_servers 1760
  nrvseg get 'client_slots[3]+385' u8
}

# held_write_back PROGRAM QUERY [FORM]: the page program as the web server
# starts it (the form posted when given), its third lock call held by strace
# for 8 s; its page goes to /tmp/late.page, the strace's pid to $tracer. That
# call is the write-back's (after the read and its unlock) when the read
# found the lock free. When a daemon held it, the read's own tries come
# first and the held call is one of them: the request goes through and
# held_write_back fails, to be tried again (with a form that changes again).
held_write_back() {
  local trace=/tmp/late.trace method=GET form=${3:-} first second
  [ $# -lt 3 ] || method=POST
  : >"$trace"
  cd /home/hb2/web
  printf '%s' "$form" | ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 REQUEST_METHOD=$method \
    CONTENT_LENGTH=${#form} HTTP_HOST=127.0.0.1 HTTP_ORIGIN=http://127.0.0.1 \
    strace -qq -o "$trace" -e trace=semtimedop,semop -e inject=semtimedop,semop:delay_enter=8000000:when=3 \
    ${NRV_EMULATOR:-} "./$1" "$2" >/tmp/late.page &
  tracer=$!
  cd "$live_root"
  at_third_call() { [ "$(grep -c 'sem' /tmp/late.trace)" -ge 3 ]; }
  wait_for "$1 never reached its third lock call: $(cat "$trace")" 30 at_third_call
  first=$(sed -n 1p "$trace")
  second=$(sed -n 2p "$trace")
  [[ $first == *sem_op=-1* && $first == *') = 0' && $second == *sem_op=1,* ]] && return 0
  wait "$tracer" 2>/dev/null || true
  return 1
}
