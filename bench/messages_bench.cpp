// The cost of one 1000 ms block of message evaluations on four full units
// (60 messages each, every sensor state changing), by unit kind, so that the
// share of a block in nrv_main's pass stays visible on the board.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "common/shm.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/messages.h"

namespace {

std::unique_ptr<SharedSegment> image(new SharedSegment);

void Four_Units(uint8_t unit_type) {
  memset(&nrv_work, 0, sizeof nrv_work);
  memset(image.get(), 0, sizeof *image);
  shared_segment = image.get();
  Reset_Message_States();
  for (int u = 0; u < UNIT_COUNT; u++) {
    UnitConfig& config = nrv_work.unit_config[u];
    UnitStatus& status = nrv_work.unit_status[u];
    config.unit_type = unit_type;
    config.message_count = UNIT_MESSAGES;
    status.sensor_count = unit_type == UNIT_TYPE_CLIMATE ? 2 : 12;
    for (int j = 0; j < UNIT_MESSAGES; j++) {
      config.sensor_type[j] = j % 3 == 1 ? 31 : 10;
      config.delay[j] = j % 5;
      config.latch_flag[j] = j & 1;
    }
  }
  nrv_work.system_state.schedule_state[0] = 1;
  nrv_work.general_settings.schedule_action[0] = 21;
}

// Sensor states walk 4, 5, 7, 8, 9 so every block sees changes and delays.
void Next_States(uint32_t round) {
  static const uint8_t states[] = {4, 5, 7, 8, 9};
  for (int u = 0; u < UNIT_COUNT; u++)
    for (int j = 0; j < UNIT_MESSAGES; j++)
      nrv_work.unit_status[u].sensor_state[j] = states[(round + j) % 5];
}

void BM_Block(benchmark::State& state, uint8_t unit_type, void (*evaluation)()) {
  Four_Units(unit_type);
  uint32_t round = 0;
  for (auto _ : state) {
    Next_States(round++);
    evaluation();
  }
  shared_segment = nullptr;
}
BENCHMARK_CAPTURE(BM_Block, io_units, UNIT_TYPE_IO, Evaluate_Messages_Type2);
BENCHMARK_CAPTURE(BM_Block, wireless_units, UNIT_TYPE_WIRELESS_32, Evaluate_Messages_Type11);
BENCHMARK_CAPTURE(BM_Block, power_modules, UNIT_TYPE_QEL_8, Evaluate_Messages_Type8);
BENCHMARK_CAPTURE(BM_Block, climate_units, UNIT_TYPE_CLIMATE, Evaluate_Messages_Type4);

// The whole block as the unit cycle runs it, with no unit of most kinds.
void BM_AllEvaluations(benchmark::State& state) {
  Four_Units(UNIT_TYPE_IO);
  uint32_t round = 0;
  for (auto _ : state) {
    Next_States(round++);
    Evaluate_Messages_Type2();
    Evaluate_Messages_Type4();
    Evaluate_Messages_Type5();
    Evaluate_Messages_Type7();
    Evaluate_Messages_Type8();
    Evaluate_Messages_Type18();
    Evaluate_Messages_Type10();
    Evaluate_Messages_Type6();
    Evaluate_Messages_Type11();
  }
  shared_segment = nullptr;
}
BENCHMARK(BM_AllEvaluations);

}  // namespace

BENCHMARK_MAIN();
