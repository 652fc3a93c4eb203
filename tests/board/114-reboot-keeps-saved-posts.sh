#!/bin/bash
# A page posts a sensor name every 0.3 s (once a second through a reboot's
# 60 s wait) while the board reboots, by each way there is to a reboot: the
# reboot request of a client slot, a firmware update, a refused update, a
# root file system update. The board goes down
# (nrv_main killed with SIGKILL) the moment "/sbin/reboot" is called: every
# post answered "Saved." is in NRV.CFG then. Then a reboot that never comes:
# the pages take posts again, and nrv_main says why on its console and in
# its event log; and a reboot program that fails: the same at once. A reboot
# program that takes the board down 75 s after its call, when the pages have
# taken posts again: each one answered "Saved." is in NRV.CFG. Last, a reboot
# on a full flash: the file that could not be saved is told before it.
# Argument: "reboots", "missing" or "late" for one of the three parts (all by default).
set -eu
. "$(dirname "$0")/439-config-post-lib.sh"

# The board's /sbin/reboot: records its call, then takes nrv_main (its
# parent) down as a reboot would, at once or when a line comes through the
# pipe /tmp/reboot.go, or leaves the board up.
cat >/tmp/reboot <<'SH'
#!/bin/bash
echo reboot >>/board/log/calls
case "$(cat /tmp/reboot.mode)" in
  down) kill -KILL "$PPID" ;;
  late)
    read -r _ </tmp/reboot.go
    kill -KILL "$PPID"
    ;;
  fail) exit 1 ;;
esac
exit 0
SH
chmod +x /tmp/reboot

# nrv_main's working folder on a file system of its own, which the flash row fills.
cp -a /home/hb2 /tmp/hb2-files
mount -t tmpfs -o size=$(($(du -sk /tmp/hb2-files | cut -f1) + 2048))k tmpfs /home/hb2
cp -a /tmp/hb2-files/. /home/hb2/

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

# poster TAG: posts names TAG1, TAG2 ... every $post_pause s until /tmp/posting goes;
# each answer as a line "NAME saved|refused|maybe|gone" in /tmp/answers.
# Once /tmp/down.next is there, the next post is the last: the board goes
# down right after it (down_after_the_post).
poster() {
  local i=0 page kind last
  while [ -e /tmp/posting ]; do
    last=$([ -e /tmp/down.next ] && echo 1 || true)
    i=$((i + 1))
    page=$(cfg_post 67 1 1 "$admin_slot" "p022=$1$i&ok=OK" 2>/dev/null) || page=
    case "$page" in
      *'id="done">Saved.'*) kind=saved ;;
      *'Settings not saved: the monitoring program is not running.'*) kind=refused ;;
      *'Settings may not have been saved'*) kind=maybe ;;
      *) kind=gone ;;
    esac
    echo "$1$i $kind" >>/tmp/answers
    if [ -n "$last" ]; then
      down_after_the_post
      break
    fi
    sleep "$post_pause"
  done
}
# Dense where a post races the reboot's kill; a post a second through the
# reboot's 60 s wait, whose posts are refused alike.
post_pause=0.3
# down_after_the_post: the late reboot takes the board down as soon as
# nrv_main has taken the post (its change mark cleared) and ended that
# pass's saves: a time-zone request, set after that and taken after the
# saves of the pass, is cleared.
down_after_the_post() {
  local limit
  limit=$(hang_limit 30)
  if ! nrvseg wait 'unit_config[0]+0' u8 0 "$limit" 1 >/dev/null ||
    ! nrvseg set 'client_slots[7]+154' u8 1 >/dev/null ||
    ! nrvseg wait 'client_slots[7]+154' u8 0 "$limit" 1 >/dev/null; then
    echo "nrv_main did not take the last post" >/tmp/down.failed
  fi
  echo go >/tmp/reboot.go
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
refused_seen() { grep -q ' refused$' /tmp/answers; }
# taken_again N: N posts answered "Saved." after one was refused.
taken_again() { awk -v n="$1" '$2 == "refused" {r = 1} r && $2 == "saved" {found++} END {exit found < n}' /tmp/answers; }

# down_at_the_call WHAT: nrv_main went down with the reboot (SIGKILL).
down_at_the_call() {
  local status=0
  wait "$daemon_pid" || status=$?
  daemon_pid=
  expect_eq "$status" 137 "$1: nrv_main's end"
}
# restarted WHAT NAME: nrv_main started again after the reboot shows NAME, as NRV.CFG holds it.
restarted() {
  start_nrv_main
  signed_in
  units_up
  expect_eq "$(name_at)" "$2" "$1: the name after the restart"
}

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
scenario_parts "${1:-all}" reboots missing late
in_part reboots || causes=()
echo down >/tmp/reboot.mode
for row in "${causes[@]}"; do
  cause=${row%%|*}
  : >/board/log/calls
  start_poster "$cause"
  wait_for "$cause: no post saved before the reboot" 30 saved_since 2
  eval "${row#*|}"
  # nrv_main goes down at the reboot call.
  down_at_the_call "$cause"
  stop_poster
  grep -qx reboot /board/log/calls || fail "$cause: /sbin/reboot not called"
  last_saved=$(grep ' saved$' /tmp/answers | tail -1 | cut -d' ' -f1)
  # A post answered "may not have been saved" after the last one saved may be there instead.
  allowed=" $last_saved $(awk -v s="$last_saved" '$1 == s {on = 1; next} on && $2 == "maybe" {print $1}' /tmp/answers | tr '\n' ' ')"
  stored=$(file_name)
  case "$allowed" in *" $stored "*) ;; *) fail "$cause: NRV.CFG holds '$stored', not the post saved last ('$last_saved'): $(tr '\n' ' ' </tmp/answers)" ;; esac
  echo "$cause: $(wc -l </tmp/answers) posts, last saved $last_saved, in the file $stored" >&2
  restarted "$cause" "$stored"
  nrvseg set hardware_info+4 u16 0 >/dev/null
done

# The reboot never comes (its program stays, or fails): posts are refused
# for its wait and taken again.
modes=(up fail)
in_part missing || modes=()
post_pause=1
for mode in "${modes[@]}"; do
  echo $mode >/tmp/reboot.mode
  before=$(grep -c 'Reboot did not come: settings are taken again' /board/log/nrv_main.out || true)
  : >/board/log/calls
  start_poster "$mode"
  wait_for "$mode: no post saved before the reboot request" 30 saved_since 1
  nrvseg set 'client_slots[3]+1' u8 1
  wait_for "no post refused while the reboot was under way" 30 refused_seen
  wait_for "/sbin/reboot not called" 30 grep -qx reboot /board/log/calls
  wait_for "posts not taken again after the reboot did not come" 100 taken_again 1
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

# The reboot program takes the board down 75 s after its call, its 60 s long
# over: the pages took posts again meanwhile, and each one answered "Saved."
# is in NRV.CFG, none left in the save wait. It comes right after a post,
# once nrv_main has taken it.
if ! in_part late; then
  echo "114-reboot-keeps-saved-posts ($scenario_part): ok"
  exit 0
fi
echo late >/tmp/reboot.mode
rm -f /tmp/reboot.go /tmp/down.next /tmp/down.failed
mkfifo /tmp/reboot.go
: >/board/log/calls
not_come() { grep -c 'Reboot did not come: settings are taken again' /board/log/nrv_main.out || true; }
told_before=$(not_come)
start_poster late
wait_for "late: no post saved before the reboot request" 30 saved_since 1
nrvseg set 'client_slots[3]+1' u8 1
wait_for "late: /sbin/reboot not called" 30 grep -qx reboot /board/log/calls
called=$SECONDS
wait_for "late: posts not taken again after the reboot's 60 s" 100 taken_again 3
while [ $((SECONDS - called)) -lt 75 ]; do sleep 1; done
touch /tmp/down.next
down_at_the_call late
stop_poster
[ ! -e /tmp/down.failed ] || fail "late: $(cat /tmp/down.failed)"
expect_eq "$(not_come)" $((told_before + 1)) "late: console lines of the reboot that did not come in time"
last=$(tail -1 /tmp/answers)
expect_eq "${last#* }" saved "late: the answer to the last post"
expect_eq "$(file_name)" "${last% *}" "late: NRV.CFG after the reboot ($(tr '\n' ' ' </tmp/answers))"
echo "late: $(awk '$2 == "refused" {r = 1} r && $2 == "saved" {n++} END {print n + 0}' /tmp/answers) posts taken again before the reboot came" >&2
restarted late "${last% *}"

# The flash is full when a reboot is asked right after a post: the save that
# fails on the way is told before the reboot, on the console and in syslog,
# with its marker beside the records; the next start tells the lost change.
echo down >/tmp/reboot.mode
: >/board/log/calls
before=$(file_name)
dd if=/dev/zero of=/home/hb2/filler bs=4k 2>/dev/null || true
cfg_post 67 1 1 "$admin_slot" "p022=Full&ok=OK" >/dev/null
nrvseg set 'client_slots[3]+1' u8 1
down_at_the_call "full flash"
grep -qx reboot /board/log/calls || fail "full flash: /sbin/reboot not called"
unsaved='NRV.CFG could not be saved: its changes are lost at this stop'
grep -qF "$unsaved" /board/log/nrv_main.out || fail "full flash: no console line of the unsaved NRV.CFG"
# The syslog receiver writes its lines in its own time.
syslog_told() { grep -F "$unsaved" /board/log/syslog | grep -q nrv_main; }
wait_for "full flash: no syslog line of the unsaved NRV.CFG" 15 syslog_told
[ -e /home/hb2/NRV.CFG.lost ] || fail "full flash: no marker beside the records"
expect_eq "$(file_name)" "$before" "full flash: NRV.CFG after the reboot"
rm /home/hb2/filler
restarted "full flash" "$before"
lost_told() { grep -qaF 'changes to NRV.CFG were lost at the last stop' /home/nrv/download/event.log; }
wait_for "full flash: the lost change not told at the next start" 30 lost_told
echo "114-reboot-keeps-saved-posts: ok"
