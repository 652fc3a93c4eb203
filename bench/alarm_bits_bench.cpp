// One bit-word pass of the alarm list for a liquid-cooling unit (messages 2
// and 3), with the word unchanged and with a bit coming and going each pass
// (a list entry, two history entries and their export rewrites). Runs in the
// board (its folders).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "common/shm.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/alarm_list.h"

namespace {

std::unique_ptr<SharedSegment> image(new SharedSegment);

void BM_Alarm_Bits_Pass(benchmark::State& state) {
  memset(&nrv_work, 0, sizeof nrv_work);
  memset(image.get(), 0, sizeof *image);
  shared_segment = image.get();
  nrv_work.unit_config[0].unit_type = UNIT_TYPE_LIQUID_COOLING;
  strcpy(nrv_work.unit_status[0].name, "Liquid-1");
  nrv_work.unit_status[0].sensor_value[2] = 0x155;
  Update_Alarm_List_Bits(0, 2);
  const bool toggle = state.range(0) != 0;
  int32_t word = 0x155;
  for (auto _ : state) {
    if (toggle) word ^= 0x400;
    nrv_work.unit_status[0].sensor_value[2] = word;
    Update_Alarm_List_Bits(0, 2);
    Update_Alarm_List_Bits(0, 3);
  }
}
BENCHMARK(BM_Alarm_Bits_Pass)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
