// The pause of the busy-word waits, alone in its file so that a test can put
// a clock of its own in its place.
#include <ctime>

#include "busd/vam_tables.h"

void Vam_Busy_Pause() {
  timespec t{0, 1000000};
  nanosleep(&t, nullptr);
}
