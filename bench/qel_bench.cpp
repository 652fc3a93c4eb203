// The cost of evaluating each kind of power-unit answer (module, strip and
// main-unit "i", strip "a"): unitbus evaluates one per answered module in its
// tick, so it sits in the fetch cycle of a four-module unit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "busd/bus_line.h"
#include "busd/qel.h"
#include "common/shm.h"

namespace {

std::unique_ptr<SharedSegment> image(new SharedSegment);

// Body, checksum digits; the line holds it as the receiver leaves it.
void Load(const std::string& body) {
  uint8_t sum = 0;
  for (char c : body) sum ^= static_cast<uint8_t>(c);
  char hex[3];
  snprintf(hex, sizeof hex, "%.2X", sum);
  std::string text = body + hex;
  BusLine& b = Unitbus[0];
  memcpy(b.rx_buffer, text.data(), text.size());
  b.rx_count = static_cast<uint16_t>(text.size());
  b.Cmd = b.rx_buffer[0];
}

std::string Digits(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; i++) s += "0123456789ABCDEF"[i % 16];
  return s;
}

void Run(benchmark::State& state, uint8_t type, const std::string& body, void (*evaluate)(int)) {
  memset(&bus_work, 0, sizeof bus_work);
  memset(image.get(), 0, sizeof *image);
  shared_segment = image.get();
  bus_work.bus_status[0].unit_type = type;
  Load(body);
  for (auto _ : state) {
    Unitbus[0].module = 0;
    evaluate(0);
    benchmark::DoNotOptimize(bus_work.bus_status[0].value[0]);
  }
}

void Module_I(benchmark::State& s) { Run(s, 9, "i01Q21Power-Mod1123404" + Digits(18), Qel_Module_Evaluate_Answer); }
void Strip_I(benchmark::State& s) { Run(s, 18, "i01K13Strip-One 222201" + Digits(58), Qel_Strip_Evaluate_Answer); }
void Strip_A(benchmark::State& s) { Run(s, 18, "a01" + Digits(108), Qel_Strip_Evaluate_Answer); }
void Main_Values(benchmark::State& s) { Run(s, 10, "i01R31Main-Unit 432101" + Digits(93), Qel_Evaluate_Answer); }
void Main_Outputs(benchmark::State& s) { Run(s, 10, "i02R31Main-Unit 432101" + Digits(50), Qel_Evaluate_Answer); }

}  // namespace

BENCHMARK(Module_I);
BENCHMARK(Strip_I);
BENCHMARK(Strip_A);
BENCHMARK(Main_Values);
BENCHMARK(Main_Outputs);
BENCHMARK_MAIN();
