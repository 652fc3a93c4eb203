// Alarm combinations and the supply monitor: one evaluation of all 160
// combinations with four conditions each (every one touched), and one round
// of the supply monitor against the board simulator's I2C bus.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "common/shm.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/combinations.h"
#include "daemon/monitor/supply_monitor.h"

namespace {

std::unique_ptr<SharedSegment> image(new SharedSegment);

void BM_Evaluate_Combinations(benchmark::State& state) {
  memset(&nrv_work, 0, sizeof nrv_work);
  shared_segment = image.get();
  for (int i = 0; i < 160; i++) {
    Combination& c = nrv_work.combinations[i];
    c.condition1 = {1, 1, 8};
    c.condition2 = {2, static_cast<uint8_t>(1 + i % 60), 0x84};
    c.condition3 = {10, 1, 10};
    c.condition4 = {3, 5, 5};
    c.operator_12 = 1;
    c.output_action = 1;
  }
  for (int u = 0; u < UNIT_COUNT; u++) {
    nrv_work.unit_config[u].unit_type = 18;
    nrv_work.unit_status[u].output_count = 40;
    for (int n = 0; n < 40; n++) {
      nrv_work.unit_status[u].output_type[n] = static_cast<uint8_t>(n % 4 == 0 ? 18 : 9);
      nrv_work.unit_config[u].output_link[n] = n % 8;
    }
    for (int j = 0; j < 60; j++) nrv_work.unit_status[u].message_status[j] = static_cast<uint8_t>(4 + j % 6);
  }
  nrv_work.general_settings.schedule_action[3] = 21;
  uint8_t round = 0;
  for (auto _ : state) {
    nrv_work.unit_status[0].message_status[0] = ++round & 1 ? 8 : 4;
    Evaluate_Combinations(1, 1);
  }
  shared_segment = nullptr;
}
BENCHMARK(BM_Evaluate_Combinations);

// Both units in use; each iteration is one slow-task call, a poll every
// other call (the 500 ms gap is stepped over).
void BM_Power_Monitor_Round(benchmark::State& state) {
  memset(&nrv_work, 0, sizeof nrv_work);
  shared_segment = image.get();
  GeneralSettings& gs = nrv_work.general_settings;
  for (int u = 0; u < 2; u++) gs.supply_monitoring[u] = SUPPLY_SETTING_ON;
  for (int i = 0; i < SUPPLY_VOLTAGES; i++) gs.voltage_word_a[i] = 250;
  now = 100000;
  Init_Voltage_States();
  for (auto _ : state) {
    now += 600;
    Power_Monitor_Task();
  }
  shared_segment = nullptr;
}
BENCHMARK(BM_Power_Monitor_Round);

}  // namespace

BENCHMARK_MAIN();
