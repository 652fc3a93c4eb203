// The daemon's time base: a millisecond counter that the 100 ms timer
// advances, and its value sampled once per main-loop pass.
#pragma once
#include <cstdint>

// Milliseconds since the timer started; only the SIGALRM handler advances it.
extern volatile uint32_t ms_counter;

// The counter at the start of the current pass; every interval of the daemon
// is now minus a stored stamp, compared with its limit.
extern uint32_t now;
