// The per-answer cost of a 32-sensor wireless base's cooling device: a "v"
// with 16 register items, all written in place.
// The line time of a 32-sensor cycle is not measured here: at 19200 baud its
// floor is 32 x (7 + 31) characters + one W, about 0.65 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "busd/bus_line.h"
#include "busd/wireless.h"
#include "common/shm.h"
#include "common/unit_type.h"

namespace {

std::unique_ptr<SharedSegment> image(new SharedSegment);

std::string With_Checksum(const std::string& body) {
  uint8_t sum = 0;
  for (char c : body) sum ^= static_cast<uint8_t>(c);
  char hex[3];
  snprintf(hex, sizeof hex, "%.2X", sum);
  return body + hex;
}

void BM_Wl32_Register_Answer(benchmark::State& state) {
  memset(image.get(), 0, sizeof *image);
  shared_segment = image.get();
  memset(&bus_work, 0, sizeof bus_work);
  bus_work.bus_status[0].unit_type = UNIT_TYPE_WIRELESS_32;
  std::string items;
  const char* codes[] = {"20", "21", "22", "23", "24", "25", "26", "27",
                         "28", "29", "2A", "2B", "38", "39", "3A", "3B"};
  for (const char* c : codes) items += std::string(c) + "1234";
  char n[4];
  snprintf(n, sizeof n, "%.2X", static_cast<unsigned>(items.size() + 4));
  const std::string answer = With_Checksum("v#03ABCD0120F7+0010+0007912.." + std::string(n) + items);
  BusLine& b = Unitbus[0];
  for (auto _ : state) {
    memcpy(b.rx_buffer, answer.data(), answer.size());
    b.rx_count = static_cast<uint16_t>(answer.size());
    b.Cmd = 'v';
    b.wl_sensor_no = 3;
    Wl32_Evaluate_Answer(0);
    benchmark::DoNotOptimize(shared_segment->ext_unit_data[0].status_word2[2]);
  }
  if (bus_work.bus_status[0].handshake_status != BUS_STATUS_DATA_READY) state.SkipWithError("answer refused");
}
BENCHMARK(BM_Wl32_Register_Answer);

}  // namespace

BENCHMARK_MAIN();
