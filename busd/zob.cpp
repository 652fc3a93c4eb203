#include "busd/zob.h"

#include "busd/bus_line.h"
#include "busd/frame.h"

int Zob_Build_Command(int l, uint8_t) {
  Bus_Arm_Line(l);
  return 0;
}

void Zob_Evaluate_Answer(int l) { Unitbus[l].answer_complete = 0; }
