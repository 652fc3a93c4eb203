// The configuration program's lock holds, on the private board's segment, as
// nrvget runs them: the snapshot (page 67's regions under one lock) and the
// write-back of an idle request and of a full outlet-group form (names,
// times, links and switches of eight outlets), each against a plain memcpy
// of the same bytes. Median and 95th percentile of ROUNDS runs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/client_slot.h"
#include "common/shm.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_session.h"
#include "web/config/config_parts.h"
#include "web/config/config_request.h"
#include "web/config/config_state.h"
#include "web/config/unit_apply.h"

namespace {

constexpr int ROUNDS = 2000;
constexpr int32_t SESSION = 1234567;

double Now_Us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return 1e6 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e3;
}

struct Spread {
  std::vector<double> us;
  void Add(double start) { us.push_back(Now_Us() - start); }
  void Print(const char* name, unsigned bytes) {
    std::sort(us.begin(), us.end());
    size_t n = us.size();
    double median = n % 2 ? us[n / 2] : (us[n / 2 - 1] + us[n / 2]) / 2;
    double p95 = us[std::min(n - 1, (n * 95 + 99) / 100 - 1)];
    printf("%-40s %7u bytes  median %8.2f us  p95 %8.2f us\n", name, bytes, median, p95);
  }
};

// The bytes memcpy moves for the comparison: as many as the function copies.
std::vector<uint8_t> copy_room(sizeof(SharedSegment));
void Copy_Like(Spread& spread, unsigned bytes) {
  const double start = Now_Us();
  memcpy(copy_room.data(), shared_segment, bytes);
  spread.Add(start);
  __asm__ volatile("" : : "r"(copy_room.data()) : "memory");
}

// A power unit with eight outlets in module 1, the administrator logged in.
void Set_Up() {
  Sem_Create();
  sm_serv1();
  cgi_program = &CONFIG_PROGRAM;
  SharedSegment& s = *shared_segment;
  s.admin_session.in_use = 1;
  s.admin_session.session_number = SESSION;
  s.general_settings.web_mode = 1;
  s.unit_config[0].unit_type = 9;
  s.unit_config[0].sensor_type[0] = 30;
  s.unit_config[0].module_mask = 1;
  s.unit_status[0].output_count = 10;
  request_user_slot = SESSION_ADMIN;
  request_session = SESSION;
}

// The full form; round decides the values, so that every post changes them.
std::string Outlet_Form(int round) {
  std::string form = "p020=Power-1&p021=0";
  char pair[48];
  for (int j = 0; j < 8; j++) {
    snprintf(pair, sizeof pair, "&p13%d=Outlet+%d-%d", j, j, round % 10);
    form += pair;
  }
  for (int j = 0; j < 8; j++) form += "&p14" + std::to_string(j) + "=" + std::to_string(10 + (round + j) % 50);
  for (int j = 0; j < 8; j++) form += "&p20" + std::to_string(j) + "=" + std::to_string((round + j) % 100);
  for (int j = 0; j < 8; j++) form += "&p15" + std::to_string(j) + "=" + std::to_string((round + j) % 2);
  return form + "&ok=OK";
}

}  // namespace

int main() {
  Set_Up();
  const unsigned snapshot_bytes = Region_Set_Bytes(Config_Page_Reads(67));
  const unsigned config_bytes = shm_regions[REGION_UNIT_CONFIG].size;
  const unsigned post_bytes = config_bytes + shm_regions[REGION_SET_REQUESTS].size;
  Spread snapshot, snapshot_copy, idle, idle_copy, post, post_copy;
  for (int round = 0; round < ROUNDS; round++) {
    double start = Now_Us();
    Config_Read_Snapshot(67);
    snapshot.Add(start);
    Copy_Like(snapshot_copy, snapshot_bytes);

    // An idle request: only the session time goes back.
    sessions_changed = true;
    start = Now_Us();
    Config_Write_Back(0);
    idle.Add(start);
    Copy_Like(idle_copy, config_bytes);

    Config_Read_Snapshot(67);
    const std::string form = Outlet_Form(round);
    setenv("REQUEST_METHOD", "GET", 1);
    setenv("QUERY_STRING", form.c_str(), 1);
    Apply_Unit_Post(0, 0);
    start = Now_Us();
    Config_Write_Back(0);
    post.Add(start);
    Copy_Like(post_copy, post_bytes);
  }
  if (shared_segment->unit_config[0].output_name[0][0] != 'O') {
    fprintf(stderr, "config_lock_bench: the outlet form did not land\n");
    return 1;
  }
  snapshot.Print("snapshot of page 67", snapshot_bytes);
  snapshot_copy.Print("  memcpy of the same bytes", snapshot_bytes);
  idle.Print("write-back, idle request", config_bytes);
  idle_copy.Print("  memcpy of the compared bytes", config_bytes);
  post.Print("write-back, outlet-group form", post_bytes);
  post_copy.Print("  memcpy of the compared bytes", post_bytes);
  return 0;
}
