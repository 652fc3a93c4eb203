// Rack RFID controllers (type 15). (Still to come: for now the builder marks
// its request outstanding without sending and the evaluator drops the
// answer, so such a line behaves like a line with a silent unit.)
#pragma once
#include <cstdint>

// Builds and writes the controller's request for letter; frame length.
int Vam_Send_Command(int l, uint8_t letter);
// Evaluates a controller's answer; clears awaiting_answer at its end.
void Vam_Evaluate_Answer(int l);
