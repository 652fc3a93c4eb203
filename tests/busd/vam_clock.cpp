// The tests' clock for the busy-word waits: every turn of a wait is 20 ms.
#include "tests/busd/vam_fixture.h"

int busy_pauses;

void Vam_Busy_Pause() {
  busy_pauses++;
  ms_counter = ms_counter + 20;
}
