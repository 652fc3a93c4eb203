// Cooling units (type 6): the walk over the master and its slave devices.
// (Still to come: for now the builder marks its request outstanding without
// sending and the evaluator drops the answer, so such a line behaves like a
// line with a silent unit.)
#pragma once
#include <cstdint>

// Builds and writes one request; bytes written.
int Cooling_Build_Command(int l, uint8_t letter);
// Evaluates one answer.
void Cooling_Evaluate_Answer(int l);
