// nrvstatus's lock holds: the overview and an I/O unit's page of four units,
// each against a memcpy of the same bytes (goal: at most 1.5x).
#include <cstdio>
#include <unistd.h>

#include "bench/cgi_hold.h"
#include "common/shm.h"
#include "web/common/cgi_program.h"
#include "web/status/status_dispatch.h"
#include "web/status/status_request.h"

namespace {

// Four I/O units, four temperatures each.
void Set_Up() {
  Bench_Attach();
  cgi_program = &STATUS_PROGRAM;
  SharedSegment& s = *shared_segment;
  s.system_state.hw_generation = 1;
  for (unsigned u = 0; u < UNIT_COUNT; u++) {
    s.unit_config[u].unit_type = 2;
    snprintf(s.unit_status[u].name, sizeof s.unit_status[u].name, "IO-%u", u + 1);
    s.unit_status[u].unit_state = UNIT_STATE_OK;
    s.unit_status[u].sensor_count = 4;
    for (unsigned i = 0; i < 4; i++) {
      s.unit_config[u].sensor_type[i] = 10;
      s.unit_status[u].sensor_value[i] = 88;
      s.unit_status[u].message_status[i] = 4;
    }
  }
}

}  // namespace

int main() {
  if (chdir(NRV_WEB_FOLDER) != 0) return 1;
  Bench_Holds({"nrvstatus overview", Status_Page_Reads(100), Set_Up, Status_Serve, "1000101174294967295", nullptr});
  Bench_Holds({"nrvstatus I/O unit page", Status_Page_Reads(110), Set_Up, Status_Serve, "1100101174294967295", nullptr});
  return 0;
}
