// nrvget's lock holds: a climate unit's page 47 and the post of a power
// unit's outlet-group form (names, times, links and switches of eight
// outlets), each against a memcpy of the same bytes (goal: at most 1.5x).
#include <string>

#include "bench/cgi_hold.h"
#include "common/shm.h"
#include "web/common/cgi_program.h"
#include "web/config/config_request.h"

namespace {

// Unit 1 a power unit with outlets in module 1, unit 2 a climate unit.
void Set_Up() {
  Bench_Attach();
  cgi_program = &CONFIG_PROGRAM;
  SharedSegment& s = *shared_segment;
  s.unit_config[0].unit_type = 9;
  s.unit_config[0].sensor_type[0] = 30;
  s.unit_config[0].module_mask = 1;
  s.unit_status[0].output_count = 10;
  s.unit_config[1].unit_type = 4;
  s.unit_config[1].sensor_type[0] = 10;
  s.unit_config[1].sensor_type[1] = 12;
}

std::string Outlet_Form() {
  std::string form = "p020=Power-1&p021=0";
  for (int j = 0; j < 8; j++) {
    const std::string n = std::to_string(j);
    form += "&p13" + n + "=Outlet+" + n + "&p14" + n + "=" + std::to_string(10 + j) + "&p20" + n + "=" + n +
            "&p15" + n + "=" + std::to_string(j % 2);
  }
  return form + "&ok=OK";
}

}  // namespace

int main() {
  Bench_Holds({"nrvget climate unit, page 47", Config_Page_Reads(47), Set_Up, Config_Serve, "470201174294967295",
               nullptr});
  const std::string form = Outlet_Form();
  Bench_Holds({"nrvget outlet-group post, page 67", Config_Page_Reads(67), Set_Up, Config_Serve,
               "670101174294967295", form.c_str()});
  return 0;
}
