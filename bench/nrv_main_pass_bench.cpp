// nrv_main's main loop in the private board, started as the daemon starts it.
//
//   nrv_main_pass_bench              idle loop for 10 s: passes per second, CPU share and
//                                    CPU per pass, then the pass's two panel waits alone for 10 s
//                                    and the copies an idle pass must make alone for 2 s
//   nrv_main_pass_bench cost N       N passes, then N rounds of the mandated region
//                                    copies alone, then N rounds of the copies an idle
//                                    pass still must make (run under callgrind, which
//                                    counts the instructions of Measured_Passes,
//                                    Measured_Copies and Measured_Idle_Copies apart)
//   nrv_main_pass_bench longest      the longest pass while idle, while an NTP run (ntp.sh,
//                                    then the RTC written) goes on, and while an exported
//                                    nrv.cfg is imported again (read, checked, taken, saved)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

#include "common/shm.h"
#include "common/shm_field.h"
#include "daemon/base/file_ops.h"
#include "daemon/records/transfer_files.h"
#include "daemon/main/daemon.h"
#include "daemon/base/shared_copy.h"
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
void Copy_Regions(int n, const RegionId (&in)[IN], const RegionId (&out)[OUT], bool quiet = false) {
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
  if (!quiet) printf("%zu regions in, %zu out: %u bytes per pass\n", IN, OUT, bytes);
}

// Runs step for run_seconds; its rate and this process's CPU share, which
// it returns.
template <typename Step>
double Run_For(FILE* out, const char* what, Step step, double run_seconds = 10) {
  timespec start, t;
  clock_gettime(CLOCK_MONOTONIC, &start);
  double cpu0 = Cpu_Seconds();
  uint32_t steps = 0;
  do {
    step();
    steps++;
    clock_gettime(CLOCK_MONOTONIC, &t);
  } while (Seconds(t) - Seconds(start) < run_seconds);
  double wall = Seconds(t) - Seconds(start);
  double cpu = Cpu_Seconds() - cpu0;
  fprintf(out, "%s, %.1f s: %.0f /s, %.1f us each, CPU %.1f %% (%.1f us CPU each)\n", what, wall, steps / wall,
          1e6 * wall / steps, 100 * cpu / wall, 1e6 * cpu / steps);
  return cpu / wall;
}

// Runs passes until done() holds (checked between passes) or limit_s passed,
// then hold_s more; prints the longest and the median pass.
template <typename Done>
void Longest_Pass(FILE* out, const char* what, double limit_s, double hold_s, Done done) {
  static double times[200000];
  uint32_t n = 0;
  double longest = 0;
  timespec start, a, b;
  clock_gettime(CLOCK_MONOTONIC, &start);
  double end = Seconds(start) + limit_s;
  bool reached = false;
  for (;;) {
    clock_gettime(CLOCK_MONOTONIC, &a);
    Main_Loop_Pass();
    clock_gettime(CLOCK_MONOTONIC, &b);
    const double t = Seconds(b) - Seconds(a);
    if (t > longest) longest = t;
    if (n < sizeof times / sizeof times[0]) times[n++] = t;
    if (!reached && done()) {
      reached = true;
      end = Seconds(b) + hold_s;
    }
    if (Seconds(b) >= end) break;
  }
  // The 99th percentile tells a slow step from a pass the scheduler held up.
  std::sort(times, times + n);
  fprintf(out, "%s%s: %u passes in %.1f s, longest %.2f ms, 99%% within %.2f ms, median %.2f ms\n", what,
          reached ? "" : " (did not end)", n, Seconds(b) - Seconds(start), 1e3 * longest, 1e3 * times[n * 99 / 100],
          1e3 * times[n / 2]);
}

// Lines of the stand-ins' call log that begin with prefix.
int Calls(const char* prefix) {
  FILE* f = fopen("/board/log/calls", "r");
  if (!f) return 0;
  char line[512];
  int n = 0;
  while (fgets(line, sizeof line, f))
    if (!strncmp(line, prefix, strlen(prefix))) n++;
  fclose(f);
  return n;
}

void Longest_Passes(FILE* out) {
  // The start-up's first passes (link check, exports) are not idle ones.
  Longest_Pass(out, "first passes after the start", 0, 2, [] { return true; });
  Longest_Pass(out, "idle", 0, 3, [] { return true; });

  // NTP on with a 24 h interval: the run starts at once; done once the RTC
  // was written from the new time.
  const int written = Calls("hwclock -wu");
  NetConfig& net = shared_segment->net_config;
  Sem_Lock(sem_set_id);
  snprintf(net.ntp_server[0], sizeof net.ntp_server[0], "127.0.0.1");
  Shm_Put_Int(&net.ntp_interval, 24);
  Shm_Put_Byte(&net.ntp_enabled, 1);
  Sem_Unlock(sem_set_id);
  Longest_Pass(out, "NTP run (ntp.sh, hwclock -wu, texts)", 10, 1, [written] { return Calls("hwclock -wu") > written; });

  // The exported configuration uploaded again: done once the upload is taken.
  Export_Config_File();
  if (Copy_File(CONFIG_TRANSFER_EXPORT, "/home/nrv/upload/nrv.cfg", 0644) != 0) {
    fprintf(out, "nrv.cfg import: no export to upload\n");
    return;
  }
  Longest_Pass(out, "nrv.cfg import (sighting, read, take, save)", 30, 3,
               [] { return access("/home/nrv/upload/nrv.cfg", F_OK) != 0; });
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
  } else if (argc == 2 && !strcmp(argv[1], "longest")) {
    Longest_Passes(out);
  } else {
    const double idle = Run_For(out, "idle main-loop passes", Main_Loop_Pass);
    // The pass's pace and its floor: the two 500 us panel waits it must make.
    const double floor = Run_For(out, "the two panel waits alone", Poll_Panel_Inputs);
    fprintf(out, "figure: idle_cpu_vs_panel_waits %.2f x <=1.1\n", floor > 0 ? idle / floor : 0);
    // What the copies alone cost: the rest of a pass's CPU is its own work.
    Run_For(out, "the copies of an idle pass alone (8 in, 3 out)",
            [] { Copy_Regions(1, mandated_in, idle_out, true); }, 2);
  }
  fflush(out);
  Release_Ipc();
  return 0;
}
