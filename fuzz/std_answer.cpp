// One received answer of the standard protocol, as the receiver leaves it in
// the line (letter, payload, checksum digits), into its evaluation.
//
// Input: [module][answer...], at most the characters a line keeps.
#include <cstring>

#include "busd/bus_line.h"
#include "busd/std_protocol.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz_Quiet_Console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size - 1 > RX_KEEP) return 0;
  Fuzz_Segment();
  memset(&bus_work, 0, sizeof bus_work);
  ms_counter = 1000;
  debug_mask = 0;
  BusLine& b = Unitbus[0];
  b.fd = -1;
  Bus_Line_Init(0);
  poll_interval[0] = POLL_INTERVAL_MIN;
  b.module = data[0] & 3;
  bus_work.bus_status[0].unit_type = static_cast<uint8_t>(data[0] >> 2);
  memcpy(b.rx_buffer, data + 1, size - 1);
  b.rx_count = static_cast<uint16_t>(size - 1);
  b.Cmd = b.rx_buffer[0];
  b.answer_complete = 1;
  b.awaiting_answer = 1;
  Std_Evaluate_Answer(0);
  Fuzz_Require(b.awaiting_answer == 0, "the evaluation clears awaiting_answer");
  return 0;
}
