// The network record's share of a main-loop pass on the private board: an
// idle request pass against a pass that saves the record (NET.CFG, the
// net.cfg export and snmpd.conf), and the net.cfg import of an upload.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "common/shm.h"
#include "daemon/core/client_requests.h"
#include "daemon/core/net_config_file.h"
#include "daemon/core/net_items.h"
#include "daemon/core/net_text.h"
#include "daemon/core/shared_copy.h"
#include "daemon/core/snmpd_conf.h"

namespace {

void Attach() {
  static bool attached = false;
  if (attached) return;
  Sem_Create();
  sm_serv1();
  if (chdir("/home/hb2") != 0) return;
  Copy_From_Shared();
  Process_Client_Requests();
  Set_Net_Defaults();
  Save_Net = 1;
  Copy_To_Shared(0, 0);
  attached = true;
}

void BM_IdlePass(benchmark::State& state) {
  Attach();
  for (auto _ : state) Process_Client_Requests();
}
BENCHMARK(BM_IdlePass);

// What a pass does when a page marked the record changed.
void BM_PassSavingTheNetworkRecord(benchmark::State& state) {
  Attach();
  for (auto _ : state) {
    Save_Net_Config();
    Write_Snmpd_Conf(0);
  }
}
BENCHMARK(BM_PassSavingTheNetworkRecord);

void BM_ExportOnly(benchmark::State& state) {
  Attach();
  for (auto _ : state) Export_Net_Text();
}
BENCHMARK(BM_ExportOnly);

void BM_ApplyAllItemsOfAnExport(benchmark::State& state) {
  Attach();
  Export_Net_Text();
  for (auto _ : state) {
    FILE* f = fopen(NET_TEXT_EXPORT_PATH, "r");
    if (!f) break;
    char line[100];
    while (fgets(line, sizeof line, f)) {
      if (line[0] == ';' || line[4] != ':') continue;
      line[strcspn(line, "\n")] = 0;
      benchmark::DoNotOptimize(Apply_Net_Item(static_cast<uint16_t>(atoi(line)), line + 5));
    }
    fclose(f);
  }
}
BENCHMARK(BM_ApplyAllItemsOfAnExport);

}  // namespace

BENCHMARK_MAIN();
