// Liquid-cooling units (type 7): the standard protocol with fixed counts (36
// values, 16 outputs), the extra answer "z" with derived values, and the
// output write in two steps ("O", then "Y" once the unit answered "o").
#pragma once
#include <cstdint>

// Builds and writes one request ("O" goes out as the output-step letter); bytes written.
int Zob_Build_Command(int l, uint8_t letter);
// Evaluates one answer; clears awaiting_answer.
void Zob_Evaluate_Answer(int l);
