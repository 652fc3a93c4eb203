#include "busd/wireless.h"

#include "busd/bus_line.h"
#include "busd/frame.h"

int Wl_Build_Command(int l, uint8_t, const char*) {
  Bus_Arm_Line(l);
  return 0;
}

void Wl_Evaluate_Answer(int l) { Unitbus[l].answer_complete = 0; }

void Wl32_Evaluate_Answer(int l) { Unitbus[l].answer_complete = 0; }
