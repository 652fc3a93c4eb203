// The TZ rule from the network record and the NTP runs on their schedule.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/text_format.h"
#include "daemon/clock/clock.h"
#include "daemon/clock/clock_state.h"
#include "daemon/base/run_command.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"

int32_t ntp_run_seconds;

namespace {

struct Zone {
  const char* name;
  const char* offset;  // hours west of UTC, as TZ counts them
};

constexpr Zone zones[] = {
    {"MHT", "+12:00"}, {"FJT", "+11:00"}, {"HST", "+10:00"}, {"AKDT", "+9:00"}, {"PST", "+8:00"},
    {"MST", "+7:00"},  {"CST", "+6:00"},  {"EST", "+5:00"},  {"AST", "+4:00"},  {"NST", "+3:30"},
    {"BRT", "+3:00"},  {"CGT", "+2:00"},  {"AZOT", "+1:00"}, {"GMT", "0:00"},   {"CET", "-1:00"},
    {"EET", "-2:00"},  {"AST", "-3:00"},  {"IRT", "-3:30"},  {"AZT", "-4:00"},  {"PKT", "-5:00"},
    {"IST", "-5:30"},  {"ALMT", "-6:00"}, {"ICT", "-7:00"},  {"CST", "-8:00"},  {"JST", "-9:00"},
    {"AET", "-10:00"}, {"SBT", "-11:00"}, {"NZST", "-12:00"}, {"", ""},
};
static_assert(sizeof zones / sizeof zones[0] == 29);
constexpr uint8_t DEFAULT_ZONE = 13;

constexpr uint32_t NTP_TICK_MS = 359999;
// Countdown steps of NTP_TICK_MS per hour of the interval.
constexpr int64_t TICKS_PER_HOUR = 10;
// The highest interval the settings take (a year in hours).
constexpr int64_t LONGEST_INTERVAL = 8760;
constexpr int64_t NO_INTERVAL = -1;

uint8_t rebuild_requested;
uint8_t zone_changed;
uint8_t run_asked;
int64_t last_interval = NO_INTERVAL;
int64_t countdown;
uint32_t ntp_stamp;
uint32_t run_started;

int64_t Interval_Hours() {
  const int64_t hours = nrv_work.net_config.ntp_interval;
  return hours < 0 ? 0 : hours > LONGEST_INTERVAL ? LONGEST_INTERVAL : hours;
}

void After_Ntp_Rtc(int) {
  RTC_Is_Master = 0;
  Refresh_Clock_Texts();
  ntp_run_seconds = static_cast<int32_t>((now - run_started) / 1000);
  ntp_hold = 0;
}

void After_Ntp(int) {
  Note_Clock_Shift();
  if (Queue_Program(LANE_CLOCK, system_to_rtc, After_Ntp_Rtc) != 0) ntp_hold = 0;
}

void Start_Ntp_Run() {
  const NetConfig& net = nrv_work.net_config;
  char first[sizeof net.ntp_server[0] + 1];
  char second[sizeof net.ntp_server[1] + 1];
  Copy_Field(first, sizeof first, net.ntp_server[0], sizeof net.ntp_server[0]);
  Copy_Field(second, sizeof second, net.ntp_server[1], sizeof net.ntp_server[1]);
  const char* const argv[] = {"./ntp.sh", first, second, nullptr};
  run_started = now;
  ntp_hold = 1;
  if (Queue_Program(LANE_CLOCK, argv, After_Ntp) != 0) ntp_hold = 0;
}

void Build_Time_Zone() {
  const NetConfig& net = nrv_work.net_config;
  char start[sizeof net.dst_start + 1];
  char end[sizeof net.dst_end + 1];
  Copy_Field(start, sizeof start, net.dst_start, sizeof net.dst_start);
  Copy_Field(end, sizeof end, net.dst_end, sizeof net.dst_end);
  SystemState& state = nrv_work.system_state;
  char text[sizeof state.tz_text];
  Build_Tz_Text(net.tz_index, start, end, text, sizeof text);
  setenv("TZ", text, 1);
  tzset();
  strncpy(state.tz_text, text, sizeof state.tz_text);
  state.tz_set = 1;
  state_dirty = 1;
  Refresh_Clock_Texts();
  run_asked = 1;
}

}  // namespace

void Reset_Ntp_Countdown() { countdown = Interval_Hours() * TICKS_PER_HOUR; }

void Request_Time_Zone_Rebuild() { rebuild_requested = 1; }

// No blank before the DST part: the C library would take the rule after a
// blank for no rule at all and never switch to summer time.
void Build_Tz_Text(uint8_t zone, const char* dst_start, const char* dst_end, char* out, size_t room) {
  const Zone& z = zones[zone < sizeof zones / sizeof zones[0] ? zone : DEFAULT_ZONE];
  snprintf(out, room, "%s%sDST,M%s,M%s", z.name, z.offset, dst_start, dst_end);
}

void Time_Zone_Task() {
  const SystemState& state = nrv_work.system_state;
  char stored[sizeof state.tz_text + 1];
  Copy_Field(stored, sizeof stored, state.tz_text, sizeof state.tz_text);
  const char* tz = getenv("TZ");
  if (strcmp(tz ? tz : "", stored) != 0) zone_changed = 1;
  if (rebuild_requested || zone_changed) {
    rebuild_requested = 0;
    Build_Time_Zone();
  }

  const NetConfig& net = nrv_work.net_config;
  if (!net.ntp_enabled) {
    // Enabled again later, NTP runs at once as at the first enable.
    last_interval = NO_INTERVAL;
    run_asked = 0;
  } else if (net.ntp_interval != last_interval || zone_changed) {
    last_interval = net.ntp_interval;
    Reset_Ntp_Countdown();
    ntp_stamp = now;
    run_asked = 1;
  } else if (now - ntp_stamp > NTP_TICK_MS) {
    ntp_stamp = now;
    // Interval 0 leaves the countdown at 0: every tick runs.
    if (countdown <= 1) {
      Reset_Ntp_Countdown();
      run_asked = 1;
    } else {
      countdown--;
    }
  }

  if (run_asked && !ntp_hold) {
    run_asked = 0;
    Start_Ntp_Run();
  }
  if (zone_changed) {
    Reset_Ntp_Countdown();
    ntp_stamp = now;
    zone_changed = 0;
  }
}
