// One received answer of a rack RFID controller, as the receiver leaves it in
// the line (letter, payload, checksum digits), into its evaluation.
//
// Input: [field code of the last W][tag state pattern][answer...], the answer
// at most the characters a line keeps. The pattern spreads the tag states
// (none, reading, defect, read, removed, present) over the height units.
#include <cstring>

#include "busd/bus_line.h"
#include "busd/vam.h"
#include "busd/vam_tables.h"
#include "common/shm.h"
#include "fuzz/fuzz_bus.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz_Quiet_Console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size - 2 > RX_KEEP) return 0;
  Fuzz_Bus_Start();
  static const uint8_t STATES[8] = {0, 30, 31, 32, 33, 159, 160, 240};
  for (int he = 0; he < VAM_HE; he++) {
    TAG_Lesestatus[0][he] = STATES[(data[1] + he) & 7];
    tag_event_code[0][he] = static_cast<uint8_t>((data[1] >> 3) + he) % 7;
    tag_held[0][he] = (data[1] >> he % 8) & 1;
  }
  w_field_code[0] = data[0];
  quit_he[0] = data[0];
  Quit_Prozess_ID[0] = data[1];
  vam_debug[0] = 0xFF;
  bus_work.bus_status[0].unit_type = UNIT_TYPE_VAM;
  bus_work.bus_status[0].value_count = data[1];
  Fuzz_Answer_Is(data + 2, size - 2);
  Vam_Evaluate_Answer(0);
  Fuzz_Require(Unitbus[0].awaiting_answer == 0, "the evaluation clears awaiting_answer");
  Fuzz_Require(shared_segment->vam_unit_data[0].busy_word == 0, "the busy word is given back");
  for (int he = 0; he < VAM_HE; he++) {
    uint8_t c = TAG_Lesestatus[0][he];
    Fuzz_Require(c == 0 || c <= 33 || c == 159 || c == 160 || c == 240 || c == 255, "a known tag state");
  }
  return 0;
}
