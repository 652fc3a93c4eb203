// The network record's share of a main-loop pass on the private board: an
// idle request pass against a pass that saves the record (NET.CFG, the
// net.cfg export and snmpd.conf), the net.cfg import of an upload, and each
// outside-service writer with the reaping of the programs it started. The
// counter longest_us is the longest single call: a writer's worst pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "common/shm.h"
#include "daemon/main/client_requests.h"
#include "daemon/services/net_config_file.h"
#include "daemon/services/net_items.h"
#include "daemon/services/net_services.h"
#include "daemon/services/net_text.h"
#include "daemon/services/ppp_files.h"
#include "daemon/base/run_command.h"
#include "daemon/services/system_password.h"
#include "daemon/services/web_server_conf.h"
#include "daemon/services/xinetd_services.h"
#include "daemon/base/shared_copy.h"
#include "daemon/services/snmpd_conf.h"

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

// One writer per iteration, then the pass's reaping of what it started; the
// programs are the board's recording stand-ins.
void Writer_Pass(benchmark::State& state, void (*writer)()) {
  Attach();
  double longest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    writer();
    Reap_Children();
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (us > longest) longest = us;
  }
  // The last programs end after the loop: collect them before the next case.
  for (int i = 0; i < 200 && !(Lane_Idle(LANE_NETWORK) && Lane_Idle(LANE_WEB)); i++) {
    usleep(10000);
    Reap_Children();
  }
  usleep(50000);
  Reap_Children();
  state.counters["longest_us"] = longest;
}

void Configure() { Configure_Interface(); }
void Web_Conf() { Write_Web_Server_Conf(); }
void Web_Password() { Set_Web_Password("bench"); }
void System_Password() { Set_System_Password("nrv", "bench", 1); }
void Ethernet_Mode() { Set_Ethernet_Mode(1); }

BENCHMARK_CAPTURE(Writer_Pass, Configure_Interface, Configure)->Iterations(50);
BENCHMARK_CAPTURE(Writer_Pass, Add_Default_Route, Add_Default_Route)->Iterations(50);
BENCHMARK_CAPTURE(Writer_Pass, Write_Telnet_Service, Write_Telnet_Service)->Iterations(50);
BENCHMARK_CAPTURE(Writer_Pass, Write_Ftp_Service, Write_Ftp_Service)->Iterations(50);
BENCHMARK_CAPTURE(Writer_Pass, Write_Web_Server_Conf, Web_Conf)->Iterations(50);
BENCHMARK_CAPTURE(Writer_Pass, Restart_Web_Server, Restart_Web_Server)->Iterations(50);
BENCHMARK_CAPTURE(Writer_Pass, Set_Web_Password, Web_Password)->Iterations(50);
BENCHMARK_CAPTURE(Writer_Pass, Set_System_Password, System_Password)->Iterations(50);
BENCHMARK_CAPTURE(Writer_Pass, Set_Ethernet_Mode, Ethernet_Mode)->Iterations(50);
BENCHMARK_CAPTURE(Writer_Pass, Write_Ppp_Files, Write_Ppp_Files)->Iterations(50);
BENCHMARK_CAPTURE(Writer_Pass, Start_Ppp_Dial_Out, Start_Ppp_Dial_Out)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
