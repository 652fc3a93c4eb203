// Liquid-cooling units (type 7): the standard protocol with fixed counts, the
// "z" answer and the two-step output write. (Still to come: for now the
// builder marks its request outstanding without sending and the evaluator
// drops the answer, so such a line behaves like a line with a silent unit.)
#pragma once
#include <cstdint>

// Builds and writes one request ("O" goes out as the output-step letter); bytes written.
int Zob_Build_Command(int l, uint8_t letter);
// Evaluates one answer.
void Zob_Evaluate_Answer(int l);
