// stage_watch: the latency benchmark's eye on one unit behind unitbus
// (bench/monitor_latency.sh). Looks every millisecond, until SIGTERM, at the
// places a value change passes through and prints each change as it sees it,
// SECONDS on the monotonic clock (as unitbus and the unit simulator log):
//   SECONDS image V      value 1 of the unit's bus image (unitbus)
//   SECONDS value V      value 1 in nrv_main's unit status
//   SECONDS message S    the status of the unit's message 1
//   SECONDS alarms N     entries in the active alarm list
//   SECONDS relay R      the byte last written to the board's relay
//
//   stage_watch UNIT
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "board/board_sim_state.h"
#include "common/shm.h"

namespace {

volatile sig_atomic_t stop;

void On_Stop(int) { stop = 1; }

double Now_Seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Watched {
  const char* name;
  long last;
  bool seen;
};

void Note(Watched& w, long now_value, double now) {
  if (w.seen && now_value == w.last) return;
  w.seen = true;
  w.last = now_value;
  printf("%.6f %s %ld\n", now, w.name, now_value);
  fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int unit = argc == 2 ? atoi(argv[1]) : 0;
  if (unit < 1 || unit > 4) {
    fprintf(stderr, "usage: stage_watch UNIT\n");
    return 2;
  }
  signal(SIGTERM, On_Stop);
  signal(SIGINT, On_Stop);
  Sem_Create();
  sm_serv1();
  // Read in place without the lock, each field whole; volatile, as the
  // daemons change it between two looks.
  const volatile SharedSegment& s = *shared_segment;
  const int u = unit - 1;
  SimState* board = Sim_State();
  Watched image{"image", 0, false}, value{"value", 0, false}, message{"message", 0, false},
      alarms{"alarms", 0, false}, relay{"relay", 0, false};
  const timespec pause{0, 1000000};
  while (!stop) {
    double now = Now_Seconds();
    Note(image, s.bus_status[u].value[0], now);
    Note(value, s.unit_status[u].sensor_value[0], now);
    Note(message, s.unit_status[u].message_status[0], now);
    Note(alarms, s.alarm_list.alarm_count, now);
    if (board) Note(relay, static_cast<long>(Sim_Get(&board->relay)), now);
    nanosleep(&pause, nullptr);
  }
  return 0;
}
