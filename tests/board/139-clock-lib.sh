# Helpers of the clock scenarios (sourced, not a scenario of its own): nrv_main
# under libfaketime at a chosen time; the date stand-in moves that clock.
. "$(dirname "$0")/349-monitor-lib.sh"

faketime_lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
[ -n "$faketime_lib" ] || fail "libfaketime missing (scripts/bootstrap installs faketime)"
FAKE_CLOCK=/board/faketime

# set_nrv_main_clock EPOCH: nrv_main's wall clock reads EPOCH now and runs on.
set_nrv_main_clock() { echo "$(($1 - EPOCHSECONDS))" | sed 's/^\([0-9]\)/+\1/' > $FAKE_CLOCK; }

# start_nrv_main_at EPOCH: nrv_main's wall clock starts at EPOCH (UTC seconds)
# and runs on from there; its monotonic clock stays the real one.
start_nrv_main_at() {
  set_nrv_main_clock "$1"
  # The preload comes before the sanitizer's runtime in a sanitizer build.
  LD_PRELOAD=$faketime_lib FAKETIME_TIMESTAMP_FILE=$FAKE_CLOCK FAKETIME_NO_CACHE=1 \
    FAKETIME_DONT_FAKE_MONOTONIC=1 ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
    start_nrv_main
}
