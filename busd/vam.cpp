#include "busd/vam.h"

#include "busd/bus_line.h"
#include "busd/frame.h"

int Vam_Send_Command(int l, uint8_t) {
  Bus_Arm_Line(l);
  return 0;
}

void Vam_Evaluate_Answer(int l) { Unitbus[l].answer_complete = 0; }
