// The system clock as the clock module reads it. It lives alone in its file
// so that a test can link its own clock in its place.
#pragma once
#include <cstdint>

// Milliseconds since the epoch (wall time, the one the date command sets).
int64_t Wall_Clock_Ms();
