// nrv_main's main loop in the private board, started as the daemon starts it.
//
//   nrv_main_pass_bench              idle loop for 10 s: passes per second and CPU share,
//                                    then the pass's two panel waits alone for 10 s
//   nrv_main_pass_bench cost N       N passes, then N rounds of the mandated region
//                                    copies alone, then N rounds of the copies an idle
//                                    pass still must make (run under callgrind, which
//                                    counts the instructions of Measured_Passes,
//                                    Measured_Copies and Measured_Idle_Copies apart)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

#include "common/shm.h"
#include "daemon/core/daemon.h"
#include "daemon/core/shared_copy.h"
#include "daemon/monitor/panel.h"

namespace {

// What the daemon must copy on every pass: eight regions in, six out.
const RegionId mandated_in[] = {REGION_UNIT_STATUS,      REGION_UNIT_CONFIG,       REGION_SYSTEM_STATE,
                                REGION_GENERAL_SETTINGS, REGION_HARDWARE_INFO,     REGION_STATUS_CHANGE_LIST,
                                REGION_NET_CONFIG,       REGION_BUS_STATUS};
const RegionId mandated_out[] = {REGION_UNIT_STATUS, REGION_BUS_COMMAND,   REGION_ACTIVE_INPUTS,
                                 REGION_ALARM_LIST,  REGION_ALARM_HISTORY, REGION_EVENT_LOG};
// An idle pass changes no ring: those are written only when changed (and once a second).
const RegionId idle_out[] = {REGION_UNIT_STATUS, REGION_BUS_COMMAND, REGION_ACTIVE_INPUTS};
SharedSegment copies;

double Seconds(const timespec& t) { return t.tv_sec + t.tv_nsec / 1e9; }

double Cpu_Seconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

template <size_t IN, size_t OUT>
void Copy_Regions(int n, const RegionId (&in)[IN], const RegionId (&out)[OUT]) {
  uint32_t bytes = 0;
  for (int i = 0; i < n; i++) {
    Sem_Lock(sem_set_id);
    for (RegionId r : in) memcpy(Region_Ptr(&copies, r), Region_Ptr(shared_segment, r), shm_regions[r].size);
    Sem_Unlock(sem_set_id);
    Sem_Lock(sem_set_id);
    for (RegionId r : out) memcpy(Region_Ptr(shared_segment, r), Region_Ptr(&copies, r), shm_regions[r].size);
    Sem_Unlock(sem_set_id);
  }
  for (RegionId r : in) bytes += shm_regions[r].size;
  for (RegionId r : out) bytes += shm_regions[r].size;
  printf("%zu regions in, %zu out: %u bytes per pass\n", IN, OUT, bytes);
}

// Runs step for RUN_SECONDS; its rate and this process's CPU share.
template <typename Step>
void Run_For(FILE* out, const char* what, Step step) {
  constexpr double RUN_SECONDS = 10;
  timespec start, t;
  clock_gettime(CLOCK_MONOTONIC, &start);
  double cpu0 = Cpu_Seconds();
  uint32_t steps = 0;
  do {
    step();
    steps++;
    clock_gettime(CLOCK_MONOTONIC, &t);
  } while (Seconds(t) - Seconds(start) < RUN_SECONDS);
  double wall = Seconds(t) - Seconds(start);
  double cpu = Cpu_Seconds() - cpu0;
  fprintf(out, "%s, %.1f s: %.0f /s, %.1f us each, CPU %.1f %%\n", what, wall, steps / wall, 1e6 * wall / steps,
          100 * cpu / wall);
}

}  // namespace

extern "C" __attribute__((noinline)) void Measured_Passes(int n) {
  for (int i = 0; i < n; i++) Main_Loop_Pass();
}

extern "C" __attribute__((noinline)) void Measured_Copies(int n) { Copy_Regions(n, mandated_in, mandated_out); }

extern "C" __attribute__((noinline)) void Measured_Idle_Copies(int n) { Copy_Regions(n, mandated_in, idle_out); }

int main(int argc, char* argv[]) {
  if (chdir("/home/hb2") != 0) {
    perror("/home/hb2");
    return 1;
  }
  // The console lines of the start-up go to a log; the figures to stdout.
  FILE* console = freopen("/board/log/nrv_main_pass_bench.out", "w", stdout);
  FILE* out = fdopen(dup(2), "w");
  if (!console || !out) return 1;
  setvbuf(stdout, nullptr, _IONBF, 0);
  Install_Stop_Handlers();
  Init_Process();
  nrv_work.system_state.hw_generation = 1;
  if (Init_Services()) return 1;
  if (argc == 3 && !strcmp(argv[1], "cost")) {
    int n = atoi(argv[2]);
    Measured_Passes(n);
    Measured_Copies(n);
    Measured_Idle_Copies(n);
    fprintf(out, "passes: %d\n", n);
  } else {
    Run_For(out, "idle main-loop passes", Main_Loop_Pass);
    // The pass's pace and its floor: the two 500 us panel waits it must make.
    Run_For(out, "the two panel waits alone", Poll_Panel_Inputs);
  }
  fflush(out);
  Release_Ipc();
  return 0;
}
