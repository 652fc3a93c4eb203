// The clock task's share of a main-loop pass on a segment of the private
// board: texts, clock requests (none waiting), the eight schedules, and the
// TZ and NTP step with NTP off.
#include <benchmark/benchmark.h>

#include <cstring>
#include <unistd.h>

#include "common/shm.h"
#include "daemon/clock/clock.h"
#include "daemon/base/shared_copy.h"

namespace {

void Attach() {
  static bool attached = false;
  if (attached) return;
  Sem_Create();
  sm_serv1();
  if (chdir("/home/hb2") != 0) return;
  Copy_From_Shared();
  GeneralSettings& g = nrv_work.general_settings;
  for (int i = 0; i < 8; i++) {
    memcpy(g.schedule_start[i], "22:00", 6);
    memcpy(g.schedule_end[i], "06:00", 6);
    g.schedule_day[i] = 9;
    g.schedule_switch[i] = 1;
  }
  nrv_work.net_config.tz_index = 14;
  memcpy(nrv_work.net_config.dst_start, "3.5.0", 6);
  memcpy(nrv_work.net_config.dst_end, "10.5.0", 7);
  Refresh_Clock_Texts();
  Request_Time_Zone_Rebuild();
  Clock_Task();
  attached = true;
}

void BM_ClockTaskPass(benchmark::State& state) {
  Attach();
  // The time base stands still: the usual pass, no RTC read and no NTP tick due.
  for (auto _ : state) Clock_Task();
}
BENCHMARK(BM_ClockTaskPass);

}  // namespace

BENCHMARK_MAIN();
