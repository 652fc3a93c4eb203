// The pause of the busy-word waits, alone in its file so that a test can put
// a clock of its own in its place.
#include "busd/vam_tables.h"
#include "common/vam_busy.h"

void Vam_Busy_Pause() { vam_busy_monotonic.pause(); }
