/*
 * Reads CLOCK_REALTIME and turns seconds and nanoseconds into epoch milliseconds.
 */
#include "daemon/clock/wall_clock.h"

#include <ctime>

int64_t Wall_Clock_Ms() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
