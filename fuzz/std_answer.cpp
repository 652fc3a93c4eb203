// One received answer of the standard protocol, as the receiver leaves it in
// the line (letter, payload, checksum digits), into its evaluation.
//
// Input: [module (bits 0-1), unit type (bits 2-7)][answer...], the answer at
// most the characters a line keeps.
#include "busd/bus_line.h"
#include "busd/std_protocol.h"
#include "fuzz/fuzz_bus.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz_Quiet_Console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size - 1 > RX_KEEP) return 0;
  Fuzz_Bus_Start();
  BusLine& b = Unitbus[0];
  b.module = data[0] & 3;
  bus_work.bus_status[0].unit_type = static_cast<uint8_t>(data[0] >> 2);
  Fuzz_Answer_Is(data + 1, size - 1);
  Std_Evaluate_Answer(0);
  Fuzz_Require(b.awaiting_answer == 0, "the evaluation clears awaiting_answer");
  return 0;
}
