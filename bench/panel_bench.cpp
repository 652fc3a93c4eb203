// One main-loop pass's panel work with nothing changing: the two input waits
// of Poll_Panel_Inputs and Drive_Panel_Led, on the board simulator's devices.
// Wall time is the pass's pace (the two 500 us waits); CPU time is our own cost.
#include <benchmark/benchmark.h>

#include "daemon/base/time_base.h"
#include "daemon/monitor/panel.h"

namespace {

void Open_Once() {
  static bool opened = false;
  if (opened) return;
  Open_Panel_Devices();
  opened = true;
}

void BM_IdlePanelPass(benchmark::State& state) {
  Open_Once();
  led_mode = 1;
  buzzer_mode = 0;
  relay_state = 0;
  for (auto _ : state) {
    Poll_Panel_Inputs();
    Drive_Panel_Led();
  }
}
BENCHMARK(BM_IdlePanelPass)->UseRealTime();

// The same pass in LED mode 7, which steps the colours by the 100 ms counter.
void BM_IdlePanelPassCycling(benchmark::State& state) {
  Open_Once();
  led_mode = 7;
  uint32_t passes = 0;
  for (auto _ : state) {
    if (++passes % 100 == 0) now += 100;
    Poll_Panel_Inputs();
    Drive_Panel_Led();
  }
  led_mode = 1;
}
BENCHMARK(BM_IdlePanelPassCycling)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
