/*
 * Defines the millisecond counter, the pass's sampled time and clock_local.
 */
#include "daemon/core/time_base.h"

volatile uint32_t ms_counter;
uint32_t now;
struct tm clock_local;
