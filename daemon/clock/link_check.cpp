// The Ethernet link check through the check script, and the PPP link watch
// that restarts the web server a while after a PPP link came or went.
#include <cstdio>
#include <cstring>

#include "daemon/base/line_files.h"
#include "daemon/clock/maintenance.h"
#include "daemon/services/net_services.h"
#include "daemon/base/run_command.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"

namespace {

constexpr uint32_t LINK_CHECK_PERIOD_MS = 4999;
constexpr uint8_t PPP_RESTART_COUNT = 3;
constexpr int LINK_LINES = 4;
constexpr int LINK_LINES_READ = 5;

struct PppWatch {
  const char* pid_path;
  uint8_t countdown;
  uint8_t present;
};
PppWatch ppp_watch[] = {{"/var/run/ppp0.pid", 0, 0}, {"/var/run/ppp1.pid", 0, 0}};

uint8_t link_checked;
uint32_t link_check_stamp;

void Watch_Ppp_Link(PppWatch& watch) {
  if (watch.countdown) {
    if (watch.countdown == 1) Restart_Web_Server();
    watch.countdown--;
  }
  const uint8_t present = File_Exists(watch.pid_path);
  if (present != watch.present) {
    watch.present = present;
    watch.countdown = PPP_RESTART_COUNT;
  }
}

void Put_Link(uint8_t& field, uint8_t value) {
  if (field != value) state_dirty = 1;
  field = value;
}

// The check script ended: its four lines become the link state and text.
void Read_Link_Log(int) {
  SystemState& state = nrv_work.system_state;
  char text[sizeof state.link_text] = "n.a.";
  FILE* file = fopen(ETH_LOG_PATH, "re");
  if (file) {
    char line[LINK_LINES][31] = {};
    char skipped[31];
    for (int i = 0; i < LINK_LINES_READ; i++) {
      if (!Read_Line(file, i < LINK_LINES ? line[i] : skipped, sizeof skipped)) break;
    }
    fclose(file);
    Put_Link(state.link_state, strstr(line[0], "yes") ? 0 : 1);
    const uint8_t fast = strstr(line[1], "100") != nullptr;
    const uint8_t full = strstr(line[2], "Full") != nullptr;
    const uint8_t autoneg = strstr(line[3], "on") != nullptr;
    Put_Link(state.link_speed, fast);
    Put_Link(state.link_duplex, full);
    Put_Link(state.link_autoneg, autoneg);
    snprintf(text, sizeof text, "%s%s%s", fast ? "100Mb/s" : "10Mb/s", full ? ", Full Duplex" : ", Half Duplex",
             autoneg ? ", Autoneg.On" : ", Autoneg.Off");
  }
  if (strncmp(state.link_text, text, sizeof state.link_text) != 0) state_dirty = 1;
  memset(state.link_text, 0, sizeof state.link_text);
  memcpy(state.link_text, text, strlen(text));
}

}  // namespace

void Ethernet_Check() {
  if (link_checked && now - link_check_stamp <= LINK_CHECK_PERIOD_MS) return;
  link_checked = 1;
  link_check_stamp = now;
  for (PppWatch& watch : ppp_watch) Watch_Ppp_Link(watch);
  const char* const argv[] = {"./ethcheck.sh", nullptr};
  // A check still waiting on the lane covers this one.
  if (!Lane_Waiting(LANE_MAINT, argv)) Queue_Program(LANE_MAINT, argv, Read_Link_Log);
}
