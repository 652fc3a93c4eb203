#include "fuzz/fuzz_bus.h"

#include <cstring>

#include "busd/bus_line.h"
#include "fuzz/fuzz_target.h"

void Fuzz_Bus_Start() {
  Fuzz_Segment();
  memset(&bus_work, 0, sizeof bus_work);
  ms_counter = 1000;
  debug_mask = 0;
  for (int l = 0; l < LINE_COUNT; l++) {
    Unitbus[l].fd = -1;
    Bus_Line_Init(l);
    poll_interval[l] = POLL_INTERVAL_MIN;
    r_pending[l] = 0;
    memset(wl_pending_slots[l], 0, sizeof wl_pending_slots[l]);
  }
}

void Fuzz_Answer_Is(const uint8_t* answer, size_t size) {
  Fuzz_Require(size <= RX_KEEP, "an answer within the kept characters");
  BusLine& b = Unitbus[0];
  // Clearing first leaves no trailing bytes of an earlier, longer answer.
  memset(b.rx_buffer, 0, sizeof b.rx_buffer);
  memcpy(b.rx_buffer, answer, size);
  b.rx_count = static_cast<uint16_t>(size);
  b.Cmd = b.rx_buffer[0];
  b.answer_complete = 1;
  b.awaiting_answer = 1;
}
