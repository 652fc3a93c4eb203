// The request processor's share of a main-loop pass, on a segment of the
// private board: a pass with no request in any slot (the usual case), and
// one ageing of all seventeen sessions.
#include <benchmark/benchmark.h>

#include <ctime>
#include <unistd.h>

#include "common/shm.h"
#include "daemon/main/client_requests.h"
#include "daemon/base/shared_copy.h"

namespace {

void Attach() {
  static bool attached = false;
  if (attached) return;
  Sem_Create();
  sm_serv1();
  if (chdir("/home/hb2") != 0) return;
  Copy_From_Shared();
  Process_Client_Requests();  // the first pass remembers the watched settings
  attached = true;
}

void BM_PassWithoutRequests(benchmark::State& state) {
  Attach();
  for (auto _ : state) Process_Client_Requests();
}
BENCHMARK(BM_PassWithoutRequests);

void BM_AgeSeventeenSessions(benchmark::State& state) {
  Attach();
  const int32_t t = static_cast<int32_t>(time(nullptr));
  shared_segment->admin_session.last_access = t;
  for (Session& s : shared_segment->sessions) s.last_access = t;
  for (auto _ : state) {
    Age_Admin_Session();
    Age_User_Sessions();
  }
}
BENCHMARK(BM_AgeSeventeenSessions);

}  // namespace

BENCHMARK_MAIN();
