#!/bin/bash
# A page posts a sensor name every 0.3 s while the board reboots, by each way
# there is to a reboot: the reboot request of a client slot, a firmware
# update, a refused update, a root file system update. The board goes down
# (nrv_main killed with SIGKILL) the moment "/sbin/reboot" is called: every
# post answered "Saved." is in NRV.CFG then. Last, a reboot that never comes:
# the pages take posts again, and nrv_main says why on its console and in
# its event log; and a reboot program that fails: the same at once.
# Argument: "reboots" or "missing" for one of the two parts (both by default).
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"

# The board's /sbin/reboot: records its call, then takes nrv_main (its
# parent) down as a reboot would, or leaves the board up.
cat >/tmp/reboot <<'SH'
#!/bin/bash
echo reboot >>/board/log/calls
case "$(cat /tmp/reboot.mode)" in
  down) kill -KILL "$PPID" ;;
  fail) exit 1 ;;
esac
exit 0
SH
chmod +x /tmp/reboot

name_at() { nrvseg get "unit_config[0]+5153" text21; }
file_name() { file_text /home/hb2/NRV.CFG $((16 + 5153)) 21; }
units_up() {
  wait_for "unit 1 not set up: state $(nrvseg get 'unit_status[0]+12' u8)" 60 field_is 'unit_status[0]+12' u8 1
}
# As a new start of the system leaves it: the administrator's session and the web mode.
signed_in() {
  nrvseg set admin_session+4 u32 "$live_session" >/dev/null
  nrvseg set admin_session u8 1 >/dev/null
  nrvseg set general_settings+5 u8 1 >/dev/null
}

# poster TAG: posts names TAG1, TAG2 ... every 0.3 s until /tmp/posting goes;
# each answer as a line "NAME saved|refused|maybe|gone" in /tmp/answers.
poster() {
  local i=0 page kind
  while [ -e /tmp/posting ]; do
    i=$((i + 1))
    page=$(cfg_post 67 1 1 "$admin_slot" "p022=$1$i&ok=OK" 2>/dev/null) || page=
    case "$page" in
      *'id="done">Saved.'*) kind=saved ;;
      *'Settings not saved: the monitoring program is not running.'*) kind=refused ;;
      *'Settings may not have been saved'*) kind=maybe ;;
      *) kind=gone ;;
    esac
    echo "$1$i $kind" >>/tmp/answers
    sleep 0.3
  done
}
start_poster() {
  : >/tmp/answers
  touch /tmp/posting
  poster "$1" &
  poster_pid=$!
}
stop_poster() {
  rm -f /tmp/posting
  wait "$poster_pid" || true
}
saved_count() { grep -c ' saved$' /tmp/answers || true; }
saved_since() { [ "$(saved_count)" -gt "$1" ]; }

# A cause: the reboot it leads to, by the shell command that brings it.
causes=(
  "request|nrvseg set 'client_slots[7]+1' u8 1"
  "firmware|touch /home/nrv/download/linux; printf 'V9.99\n' >/home/nrv/upload/update"
  "refused|rm -f /home/nrv/download/linux; nrvseg set hardware_info+4 u16 302; printf 'V9.99\n' >/home/nrv/upload/update"
  "rootfs|touch /home/nrv/download/linux; printf '#!/bin/sh\n' >/home/nrv/download/update_l.sh; echo 'cramfs V5.31' >/home/nrv/download/update_l"
)

start_live
play config-pages.scn 1:2
nrvseg set general_settings+5 u8 1 >/dev/null
part=${1:-all}
[ "$part" != missing ] || causes=()
echo down >/tmp/reboot.mode
for row in "${causes[@]}"; do
  cause=${row%%|*}
  : >/board/log/calls
  start_poster "$cause"
  wait_for "$cause: no post saved before the reboot" 30 saved_since 2
  eval "${row#*|}"
  # nrv_main goes down at the reboot call.
  status=0
  wait "$daemon_pid" || status=$?
  daemon_pid=
  expect_eq "$status" 137 "$cause: nrv_main's end"
  stop_poster
  grep -qx reboot /board/log/calls || fail "$cause: /sbin/reboot not called"
  last_saved=$(grep ' saved$' /tmp/answers | tail -1 | cut -d' ' -f1)
  # A post answered "may not have been saved" after the last one saved may be there instead.
  allowed=" $last_saved $(awk -v s="$last_saved" '$1 == s {on = 1; next} on && $2 == "maybe" {print $1}' /tmp/answers | tr '\n' ' ')"
  stored=$(file_name)
  case "$allowed" in *" $stored "*) ;; *) fail "$cause: NRV.CFG holds '$stored', not the post saved last ('$last_saved'): $(tr '\n' ' ' </tmp/answers)" ;; esac
  echo "$cause: $(wc -l </tmp/answers) posts, last saved $last_saved, in the file $stored" >&2

  start_nrv_main
  signed_in
  units_up
  expect_eq "$(name_at)" "$stored" "$cause: the name after the restart"
  nrvseg set hardware_info+4 u16 0 >/dev/null
done

# The reboot never comes (its program stays, or fails): posts are refused
# for its wait and taken again.
modes=(up fail)
[ "$part" != reboots ] || modes=()
for mode in "${modes[@]}"; do
  echo $mode >/tmp/reboot.mode
  before=$(grep -c 'Reboot did not come: settings are taken again' /board/log/nrv_main.out || true)
  : >/board/log/calls
  start_poster "$mode"
  wait_for "$mode: no post saved before the reboot request" 30 saved_since 1
  nrvseg set 'client_slots[3]+1' u8 1
  refused_seen() { grep -q ' refused$' /tmp/answers; }
  wait_for "no post refused while the reboot was under way" 30 refused_seen
  wait_for "/sbin/reboot not called" 30 grep -qx reboot /board/log/calls
  taken_again() { awk '$2 == "refused" {r = 1} r && $2 == "saved" {found = 1} END {exit !found}' /tmp/answers; }
  wait_for "posts not taken again after the reboot did not come" 100 taken_again
  stop_poster
  kill -0 "$daemon_pid" || fail "nrv_main ended"
  times=$((before + 1))
  expect_eq "$(grep -c 'Reboot did not come: settings are taken again' /board/log/nrv_main.out)" "$times" \
    "$mode: console lines of the missing reboot"
  told() { [ "$(grep -caF 'Reboot did not come: settings are taken again' /home/nrv/download/event.log)" -ge "$times" ]; }
  wait_for "$mode: no event of the missing reboot" 30 told
  last_saved=$(grep ' saved$' /tmp/answers | tail -1 | cut -d' ' -f1)
  saved_last() { [ "$(file_name)" = "$last_saved" ]; }
  wait_for "$mode: NRV.CFG lacks the post saved last ($last_saved): $(file_name)" 30 saved_last
done
echo "114-reboot-keeps-saved-posts: ok"
