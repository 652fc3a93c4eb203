/*
 * Holds the shared time values and a sleep that resumes after interrupting signals.
 */
#include "daemon/base/time_base.h"

#include <cerrno>

volatile uint32_t ms_counter;
uint32_t now;
struct tm clock_local;

void Sleep_Seconds(unsigned seconds) {
  struct timespec left = {static_cast<time_t>(seconds), 0};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
