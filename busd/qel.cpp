#include "busd/qel.h"

#include "busd/bus_line.h"
#include "busd/frame.h"

int Qel_Module_Build_Command(int l, uint8_t) {
  Bus_Arm_Line(l);
  return 0;
}

void Qel_Module_Evaluate_Answer(int l) { Unitbus[l].answer_complete = 0; }

int Qel_Strip_Build_Command(int l, uint8_t) {
  Bus_Arm_Line(l);
  return 0;
}

void Qel_Strip_Evaluate_Answer(int l) { Unitbus[l].answer_complete = 0; }

int Qel_Build_Command(int l, uint8_t) {
  Bus_Arm_Line(l);
  return 0;
}

void Qel_Evaluate_Answer(int l) { Unitbus[l].answer_complete = 0; }

void Qel_Finish_Cycle(int) {}
