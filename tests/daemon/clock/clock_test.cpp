// The clock in process with a fake wall clock and the board's recording
// stand-ins: texts, clock-set requests, the TZ rule, the NTP schedule and the
// weekly schedules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "common/shm.h"
#include "daemon/main/client_requests.h"
#include "daemon/clock/clock.h"
#include "daemon/clock/wall_clock.h"
#include "tests/daemon/services/service_fixture.h"

// The wall clock the clock module reads here: standing still, or running on
// with the monotonic clock from fake_runs_from (ms) when that is set.
int64_t fake_wall_ms;
int64_t fake_runs_from = -1;
int64_t Monotonic_Ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
int64_t Wall_Clock_Ms() { return fake_runs_from < 0 ? fake_wall_ms : fake_wall_ms + Monotonic_Ms() - fake_runs_from; }

namespace {

int64_t Utc_Ms(int year, int month, int day, int hour, int minute, int second) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<int64_t>(timegm(&t)) * 1000;
}

size_t Count(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) n++;
  return n;
}

std::string Text(const char* field, size_t room) { return std::string(field, strnlen(field, room)); }

class ClockBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    ASSERT_EQ(chdir("/home/hb2"), 0);
    Write_Test_File("/board/log/calls", "");
    unsetenv("TZ");
    tzset();
    memset(&nrv_work.system_state, 0, sizeof nrv_work.system_state);
    memset(&nrv_work.net_config, 0, sizeof nrv_work.net_config);
    memset(&nrv_work.general_settings, 0, sizeof nrv_work.general_settings);
    NetConfig& net = nrv_work.net_config;
    net.tz_index = 13;
    Put(net.dst_start, "3.5.0");
    Put(net.dst_end, "10.5.0");
    Put(net.ntp_server[0], "10.0.0.1");
    Put(net.ntp_server[1], "10.0.0.2");
    fake_wall_ms = Utc_Ms(2026, 12, 13, 10, 20, 30);
    fake_runs_from = -1;
    now = 0;  // the daemon's clock starts at 0
    // Today's offset of wall and monotonic clock is no step.
    set_up_ms = Monotonic_Ms();
    Take_Wall_Offset();
    clock_shift = 0;
  }

  // What a case started ends in that case, not into the next one's calls.
  void TearDown() override { Finish_Programs(); }

  int64_t set_up_ms = 0;  // the monotonic clock when the offset was taken

  // One clock task at time at (ms), then the programs it started end.
  static void Pass(uint32_t at) {
    now = at;
    Clock_Task();
    Finish_Programs();
  }

  static void Request(uint8_t given, const char* date, const char* time) {
    ClientSlot& slot = shared_segment->client_slots[3];
    memcpy(slot.clock_date, date, std::min(strlen(date), sizeof slot.clock_date));
    memcpy(slot.clock_time, time, std::min(strlen(time), sizeof slot.clock_time));
    slot.clock_set = given;
  }
};

TEST_F(ClockBoard, TextsFollowTheSystemClock) {
  Refresh_Clock_Texts();
  EXPECT_EQ(Text(nrv_work.system_state.date_text, 11), "13.12.2026");
  EXPECT_EQ(Text(nrv_work.system_state.time_text, 9), "10:20:30");
  EXPECT_EQ(clock_local.tm_wday, 0);  // a Sunday
}

// Every pass writes the texts of the local time copy again: a copy-in that
// brought other texts is mended, and a changed copy shows at once.
TEST_F(ClockBoard, EveryPassWritesTheTextsOfTheLocalTimeCopy) {
  Refresh_Clock_Texts();
  SystemState& state = nrv_work.system_state;
  memcpy(state.time_text, "99:99:99", 9);
  state_dirty = 0;
  Clock_Task();
  EXPECT_EQ(Text(state.time_text, 9), "10:20:30");
  EXPECT_EQ(state_dirty, 1);
  clock_local.tm_sec = 31;
  clock_local.tm_mday = 14;
  state_dirty = 0;
  Clock_Task();
  EXPECT_EQ(Text(state.time_text, 9), "10:20:31");
  EXPECT_EQ(Text(state.date_text, 11), "14.12.2026");
  EXPECT_EQ(state_dirty, 1);
  state_dirty = 0;
  Clock_Task();
  EXPECT_EQ(state_dirty, 0) << "unchanged texts mark the state";
}

TEST_F(ClockBoard, ClockRequestsRunDateThenTheRtcAndShiftTheSessions) {
  // A busy machine takes its time over the chain: the wall clock runs
  // meanwhile, from when its offset was taken, so that only the date's step
  // moves it.
  fake_runs_from = set_up_ms;
  Note_Clock_Shift();
  Refresh_Clock_Texts();
  RTC_Is_Master = 1;
  Request(3, "24.12.2026", "18:30:05");
  now = 1000;
  Take_Clock_Requests();
  EXPECT_EQ(shared_segment->client_slots[3].clock_set, 0);
  // date moved the clock by one hour and four minutes ahead... as far as the test's clock goes.
  fake_wall_ms += 3840 * 1000;
  Finish_Programs();
  EXPECT_EQ(Calls(), "date 122418302026.05\nhwclock -wu\nhwclock -su\n");
  EXPECT_EQ(clock_shift, 3840);
  EXPECT_EQ(Text(nrv_work.system_state.time_text, 9).substr(0, 6), "11:24:");

  // Only the time given: today's date stays.
  Write_Test_File("/board/log/calls", "");
  Request(2, "", "07:08:09");
  Take_Clock_Requests();
  Finish_Programs();
  EXPECT_EQ(Calls(), "date 121307082026.09\nhwclock -wu\nhwclock -su\n");
}

TEST_F(ClockBoard, BadRequestsRunNothing) {
  Refresh_Clock_Texts();
  const struct {
    uint8_t given;
    const char* date;
    const char* time;
  } cases[] = {
      {1, "32.12.2026", ""},  {1, "00.12.2026", ""}, {1, "13.13.2026", ""}, {1, "13.00.2026", ""},
      {1, "13.12.1999", ""},  {1, "13.12.2100", ""}, {1, "13.12.26", ""},   {1, "1x.12.2026", ""},
      {2, "", "24:00:00"},    {2, "", "12:60:00"},   {2, "", "12:00:60"},   {2, "", "12:00"},
      {3, "13.12.2026", "1:2:3"},
  };
  for (const auto& c : cases) {
    ClientSlot& slot = shared_segment->client_slots[3];
    memset(slot.clock_date, 0, sizeof slot.clock_date);
    memset(slot.clock_time, 0, sizeof slot.clock_time);
    Request(c.given, c.date, c.time);
    Take_Clock_Requests();
    Finish_Programs();
    EXPECT_EQ(slot.clock_set, 0) << c.date << c.time;
    EXPECT_EQ(Calls(), "") << c.date << c.time;
  }
}

TEST_F(ClockBoard, AnRtcWithoutTimeGivesTheDefaultDate) {
  fake_wall_ms = 300 * 1000;
  Init_Clock();
  Finish_Programs();
  EXPECT_EQ(Calls(), "hwclock -su\ndate 010100052007.00\nhwclock -wu\nhwclock -su\n");
}

TEST_F(ClockBoard, AGoodRtcIsKept) {
  Init_Clock();
  Finish_Programs();
  EXPECT_EQ(Calls(), "hwclock -su\n");
  // The first task builds the TZ rule.
  Pass(100);
  EXPECT_STREQ(getenv("TZ"), "GMT0:00DST,M3.5.0,M10.5.0");
  EXPECT_EQ(Text(nrv_work.system_state.tz_text, 50), "GMT0:00DST,M3.5.0,M10.5.0");
  EXPECT_EQ(nrv_work.system_state.tz_set, 1);
}

constexpr uint32_t TICK = 360000;

TEST_F(ClockBoard, NtpRunsAtEnableThenEveryIntervalAndOnAZoneChange) {
  NetConfig& net = nrv_work.net_config;
  net.ntp_enabled = 1;
  net.ntp_interval = 24;
  Pass(1000);
  EXPECT_EQ(Count(Calls(), "ntp.sh 10.0.0.1 10.0.0.2\nhwclock -wu\n"), 1u) << Calls();
  EXPECT_EQ(RTC_Is_Master, 0);
  uint32_t t = 1000;
  for (int k = 1; k < 240; k++) Pass(t += TICK);
  EXPECT_EQ(Count(Calls(), "ntp.sh"), 1u);
  Pass(t += TICK);
  EXPECT_EQ(Count(Calls(), "ntp.sh"), 2u);

  // A zone change runs at once and starts the interval again.
  net.tz_index = 14;
  Request_Time_Zone_Rebuild();
  Pass(t += 1000);
  EXPECT_EQ(Count(Calls(), "ntp.sh"), 3u);
  EXPECT_STREQ(getenv("TZ"), "CET-1:00DST,M3.5.0,M10.5.0");
  for (int k = 1; k < 240; k++) Pass(t += TICK);
  EXPECT_EQ(Count(Calls(), "ntp.sh"), 3u);
  Pass(t += TICK);
  EXPECT_EQ(Count(Calls(), "ntp.sh"), 4u);

  // A TZ that someone else changed is built again, and NTP runs.
  setenv("TZ", "UTC0", 1);
  Pass(t += 1000);
  EXPECT_EQ(Count(Calls(), "ntp.sh"), 5u);
  EXPECT_STREQ(getenv("TZ"), "CET-1:00DST,M3.5.0,M10.5.0");
}

TEST_F(ClockBoard, NtpIntervalZeroRunsEverySixMinutesAndOffRunsNothing) {
  NetConfig& net = nrv_work.net_config;
  net.ntp_enabled = 1;
  Pass(1000);
  Pass(1000 + TICK - 1);
  EXPECT_EQ(Count(Calls(), "ntp.sh"), 1u);
  Pass(1000 + TICK);
  Pass(1000 + 2 * TICK);
  EXPECT_EQ(Count(Calls(), "ntp.sh"), 3u);

  net.ntp_enabled = 0;
  Pass(1000 + 3 * TICK);
  Pass(1000 + 4 * TICK);
  EXPECT_EQ(Count(Calls(), "ntp.sh"), 3u);
  EXPECT_EQ(RTC_Is_Master, 1);
  // Enabled again, it runs at once.
  net.ntp_enabled = 1;
  Pass(1000 + 4 * TICK + 100);
  EXPECT_EQ(Count(Calls(), "ntp.sh"), 4u);
}

TEST_F(ClockBoard, TheRtcIsReadEvery180SecondsWhileMaster) {
  Init_Clock();
  Finish_Programs();
  EXPECT_EQ(Count(Calls(), "hwclock -su"), 1u);
  Pass(179999);
  EXPECT_EQ(Count(Calls(), "hwclock -su"), 1u);
  Pass(180000);
  EXPECT_EQ(Count(Calls(), "hwclock -su"), 2u);
  Pass(359999);
  EXPECT_EQ(Count(Calls(), "hwclock -su"), 2u);
  Pass(360001);
  EXPECT_EQ(Count(Calls(), "hwclock -su"), 3u);
  // NTP on: the RTC is no longer master after a run, the texts alone are read.
  nrv_work.net_config.ntp_enabled = 1;
  Pass(360100);
  EXPECT_EQ(RTC_Is_Master, 0);
  Pass(540200);
  EXPECT_EQ(Count(Calls(), "hwclock -su"), 3u);
}

}  // namespace
