// nrvget's lock holds: a climate unit's page 47 and the post of a power
// unit's outlet-group form (names, times, links and switches of eight
// outlets), each against a memcpy of the same bytes (goal: at most 1.5x).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/cgi_hold.h"
#include "common/shm.h"
#include "web/common/cgi_program.h"
#include "web/config/config_request.h"

namespace {

void Set_Up() {
  Sem_Create();
  sm_serv1();
  cgi_program = &CONFIG_PROGRAM;
  SharedSegment& s = *shared_segment;
  s.admin_session = {1, {}, -1, 10, "admin", 0};
  s.general_settings.web_mode = 1;
  s.unit_config[0].unit_type = 9;
  s.unit_config[0].sensor_type[0] = 30;
  s.unit_config[0].module_mask = 1;
  s.unit_status[0].output_count = 10;
  s.unit_config[1].unit_type = 4;
  s.unit_config[1].sensor_type[0] = 10;
  s.unit_config[1].sensor_type[1] = 12;
}

void Serve(const char* query) {
  char name[] = "nrvget.cgi";
  char q[24];
  snprintf(q, sizeof q, "%s", query);
  char* argv[] = {name, q, nullptr};
  Config_Serve(2, argv);
}

std::string Outlet_Form() {
  std::string form = "p020=Power-1&p021=0";
  for (int j = 0; j < 8; j++) {
    form += "&p13" + std::to_string(j) + "=Outlet+" + std::to_string(j) + "&p14" + std::to_string(j) + "=" +
            std::to_string(10 + j) + "&p20" + std::to_string(j) + "=" + std::to_string(j) + "&p15" +
            std::to_string(j) + "=" + std::to_string(j % 2);
  }
  return form + "&ok=OK";
}

}  // namespace

int main() {
  Bench_Holds({"nrvget climate unit, page 47", Config_Page_Reads(47), Set_Up, [] { Serve("470201174294967295"); }});
  static const std::string form = Outlet_Form();
  Bench_Holds({"nrvget outlet-group post, page 67", Config_Page_Reads(67), Set_Up, [] {
                 setenv("REQUEST_METHOD", "GET", 1);
                 setenv("QUERY_STRING", form.c_str(), 1);
                 Serve("670101174294967295");
               }});
  return 0;
}
