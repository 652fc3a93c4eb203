// unitbus's side of the bus targets and their seed generator: every line at
// its start values with a zeroed bus image, and an answer put into line 0 as
// the frame receiver leaves it.
#pragma once
#include <cstddef>
#include <cstdint>

// Zeroed stand-in segment and bus image, every line initialised with no
// descriptor, the clock at 1000 ms, debug output off.
void Fuzz_Bus_Start();

// Line 0 holds a received answer (letter, payload, checksum characters; at
// most RX_KEEP of them), complete and awaited, ready for its evaluation.
void Fuzz_Answer_Is(const uint8_t* answer, size_t size);
