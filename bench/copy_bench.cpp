// The cost of nrv_main's copy-in and publication of one main-loop pass, on a
// segment of the private board: an idle pass (nothing changed) and a pass in
// which every published region changed.
#include <benchmark/benchmark.h>

#include <cstring>

#include "common/shm.h"
#include "daemon/base/shared_copy.h"

namespace {

void Attach() {
  static bool attached = false;
  if (attached) return;
  Sem_Create();
  sm_serv1();
  attached = true;
}

void BM_IdlePass(benchmark::State& state) {
  Attach();
  for (auto _ : state) {
    Copy_From_Shared();
    Copy_To_Shared(0, 0);
  }
}
BENCHMARK(BM_IdlePass);

void BM_PassWithChangedStatus(benchmark::State& state) {
  Attach();
  uint8_t round = 0;
  for (auto _ : state) {
    Copy_From_Shared();
    memset(&nrv_work.unit_status, ++round, sizeof nrv_work.unit_status);
    state_dirty = 1;
    nrv_work.system_state.overall_state = round;
    Copy_To_Shared(0, 0);
  }
}
BENCHMARK(BM_PassWithChangedStatus);

void BM_StartUpPublication(benchmark::State& state) {
  Attach();
  for (auto _ : state) Copy_To_Shared(1, 1);
}
BENCHMARK(BM_StartUpPublication);

}  // namespace

BENCHMARK_MAIN();
