// The daemon's time base: a millisecond counter that the 100 ms timer
// advances, its value sampled once per main-loop pass, and the local time.
#pragma once
#include <cstdint>
#include <ctime>

// Milliseconds since the timer started; only the SIGALRM handler advances it.
extern volatile uint32_t ms_counter;

// The counter at the start of the current pass; every interval of the daemon
// is now minus a stored stamp, compared with its limit.
extern uint32_t now;

// The clock's local time copy (refreshed by the clock task a few times a
// second): the date and time that the daemon stamps on what it records.
extern struct tm clock_local;

// Waits the full time, however often the 100 ms timer interrupts the sleep.
void Sleep_Seconds(unsigned seconds);
