// Wireless units with 16 (type 11) and 32 (type 21) radio sensors. (Still to
// come: for now the builder marks its request outstanding without sending and
// the evaluators drop the answer, so such a line behaves like a line with a
// silent unit.)
#pragma once
#include <cstdint>

// Builds and writes one request; text is the firmware download's "W" payload
// (null otherwise). Returns the frame length.
int Wl_Build_Command(int l, uint8_t letter, const char* text);
// Evaluates one answer of a 16-sensor unit.
void Wl_Evaluate_Answer(int l);
// Evaluates one answer of a 32-sensor unit.
void Wl32_Evaluate_Answer(int l);
