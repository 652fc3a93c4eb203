// The cost of one data fetch's acquisition by unit kind (values, thresholds,
// states, texts), with every value moving so the hysteresis paths run; the
// handshake calls it once per fetch and unit, so it sits in nrv_main's pass.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "common/shm.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/acquisition.h"
#include "daemon/monitor/thresholds.h"
#include "daemon/monitor/unit_cycle.h"

namespace {

std::unique_ptr<SharedSegment> image(new SharedSegment);

void One_Unit(uint8_t unit_type, uint8_t sensors, uint8_t sensor_type) {
  memset(&nrv_work, 0, sizeof nrv_work);
  memset(image.get(), 0, sizeof *image);
  shared_segment = image.get();
  Reset_Thresholds();
  first_fetch[0] = 0;
  first_fetch_mask = 255;
  UnitConfig& config = nrv_work.unit_config[0];
  BusStatus& bus = nrv_work.bus_status[0];
  config.unit_type = bus.unit_type = unit_type;
  config.serial = 1;
  bus.serial = 1;
  bus.unit_state = UNIT_STATE_OK;
  bus.value_count = sensors;
  for (int i = 0; i < sensors; i++) {
    config.sensor_type[i] = bus.sensor_type[i] = sensor_type;
    config.high_limit[i] = 260;
    config.warning_limit[i] = 220;
    config.low_limit[i] = 40;
    config.hysteresis[i] = 5;
    image->unit_values[0].slot_value[i % 32] = 1;
  }
  now = 100000;
}

void BM_Fetch(benchmark::State& state, uint8_t unit_type, uint8_t sensors, uint8_t sensor_type) {
  One_Unit(unit_type, sensors, sensor_type);
  uint32_t round = 0;
  for (auto _ : state) {
    for (int i = 0; i < sensors; i++) nrv_work.bus_status[0].value[i] = static_cast<int32_t>((round + i) % 80);
    Process_Unit_Data(0);
    now += 20000;  // past the grace from the second round on
    round++;
  }
  shared_segment = nullptr;
}
BENCHMARK_CAPTURE(BM_Fetch, climate, UNIT_TYPE_CLIMATE, 2, SENSOR_TYPE_TEMPERATURE);
BENCHMARK_CAPTURE(BM_Fetch, liquid_cooling_40, UNIT_TYPE_LIQUID_COOLING, 40, SENSOR_TYPE_TEMPERATURE);
BENCHMARK_CAPTURE(BM_Fetch, wireless_32, UNIT_TYPE_WIRELESS_32, 32, SENSOR_TYPE_WL_TEMPERATURE_D);
BENCHMARK_CAPTURE(BM_Fetch, power_module_12, UNIT_TYPE_QEL_8, 12, SENSOR_TYPE_CURRENT_STATE);

}  // namespace

BENCHMARK_MAIN();
