// Cooling units (type 6): one bus unit speaking for a master and up to nine
// slave cooling devices of up to 4 sensors and 2 outputs each; the requests
// walk the devices with the device index that "I" carries.
#pragma once
#include <cstdint>

// Builds and writes one request (I, K, O, S carry a payload); bytes written.
int Cooling_Build_Command(int l, uint8_t letter);
// Evaluates one answer and chooses the next letter; clears awaiting_answer.
void Cooling_Evaluate_Answer(int l);
