// The cost of one reported change on a full alarm list and a full history:
// every history entry rewrites "alarm.history" and "alarm.csv", every change
// the RSS feed, so a burst of changes (a unit lost with 60 messages) costs
// that many rewrites in one 1000 ms block. Runs in the board (its folders).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/shm.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/alarm_list.h"

namespace {

std::unique_ptr<SharedSegment> image(new SharedSegment);

// Four I/O units with named messages, 100 listed warnings, 150 history entries.
void Full_Lists() {
  memset(&nrv_work, 0, sizeof nrv_work);
  memset(image.get(), 0, sizeof *image);
  shared_segment = image.get();
  strcpy(nrv_work.net_config.unit_name, "Rack 7");
  strcpy(nrv_work.net_config.ip_address, "192.168.0.10");
  for (uint8_t u = 0; u < UNIT_COUNT; u++) {
    nrv_work.unit_config[u].unit_type = UNIT_TYPE_IO;
    snprintf(nrv_work.unit_status[u].name, sizeof nrv_work.unit_status[u].name, "Unit-%u", u + 1u);
    for (int m = 0; m < UNIT_MESSAGES; m++) {
      snprintf(nrv_work.unit_config[u].message_text[m], CONFIG_TEXT_SIZE, "Input %d", m + 1);
      nrv_work.unit_config[u].sensor_type[m] = 10;
      nrv_work.unit_config[u].report_flag[m][3] = 1;
    }
  }
  for (int i = 0; i < ALARM_LIST_SIZE; i++) {
    uint8_t u = static_cast<uint8_t>(i / 60);
    uint8_t m = static_cast<uint8_t>(i % 60);
    nrv_work.unit_status[u].message_status[m] = 6;
    Update_Alarm_List(u, m, 6);
  }
  for (int i = ALARM_LIST_SIZE; i < ALARM_HISTORY_SIZE; i++) Add_Alarm_History(1000000000, 2, 40, 4, 1, 2);
}

// One message into alarm and back: two list changes, two history entries.
void BM_Alarm_Comes_And_Goes(benchmark::State& state) {
  Full_Lists();
  for (auto _ : state) {
    nrv_work.unit_status[3].message_status[59] = 5;
    Update_Alarm_List(3, 59, 5);
    nrv_work.unit_status[3].message_status[59] = 4;
    Update_Alarm_List(3, 59, 4);
  }
  shared_segment = nullptr;
}
BENCHMARK(BM_Alarm_Comes_And_Goes);

void BM_Rss_Feed_Of_100_Entries(benchmark::State& state) {
  Full_Lists();
  for (auto _ : state) Write_Rss_Feed();
  shared_segment = nullptr;
}
BENCHMARK(BM_Rss_Feed_Of_100_Entries);

void BM_History_Exports(benchmark::State& state) {
  Full_Lists();
  for (auto _ : state) Write_Alarm_History_Text();
  shared_segment = nullptr;
}
BENCHMARK(BM_History_Exports);

}  // namespace

BENCHMARK_MAIN();
