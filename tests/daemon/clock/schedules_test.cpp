// The weekly schedules and the TZ rule, in process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "daemon/clock/clock.h"
#include "daemon/base/shared_copy.h"

namespace {

// Clears the whole field, then copies at most N - 1 bytes, so the text is always terminated and no
// bytes of an earlier case remain.
template <size_t N>
void Put(char (&field)[N], const char* text) {
  memset(field, 0, N);
  memcpy(field, text, std::min(strlen(text), N - 1));
}

// timegm reads the fields as UTC, so the instant does not depend on the TZ in effect.
time_t Utc(int year, int month, int day, int hour) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  return timegm(&t);
}

TEST(TimeZone, TextsAndSummerTime) {
  char text[50];
  // Texts 13 and 29 give the same GMT rule, while 28 gives only the summer-time part with no zone
  // name.
  Build_Tz_Text(13, "3.5.0", "10.5.0", text, sizeof text);
  EXPECT_STREQ(text, "GMT0:00DST,M3.5.0,M10.5.0");
  Build_Tz_Text(29, "3.5.0", "10.5.0", text, sizeof text);
  EXPECT_STREQ(text, "GMT0:00DST,M3.5.0,M10.5.0");
  Build_Tz_Text(0, "3.5.0", "10.5.0", text, sizeof text);
  EXPECT_STREQ(text, "MHT+12:00DST,M3.5.0,M10.5.0");
  Build_Tz_Text(28, "3.5.0", "10.5.0", text, sizeof text);
  EXPECT_STREQ(text, "DST,M3.5.0,M10.5.0");

  // Text 14 is checked by its effect: noon UTC reads 13:00 in January and 14:00 in July.
  Build_Tz_Text(14, "3.5.0", "10.5.0", text, sizeof text);
  setenv("TZ", text, 1);
  tzset();
  struct tm local;
  const time_t july = Utc(2026, 7, 1, 12);
  localtime_r(&july, &local);
  EXPECT_EQ(local.tm_hour, 14);
  const time_t january = Utc(2026, 1, 15, 12);
  localtime_r(&january, &local);
  EXPECT_EQ(local.tm_hour, 13);
  // Restoring the default zone keeps this rule out of later tests.
  unsetenv("TZ");
  tzset();
}

// ---- weekly schedules ------------------------------------------------------

void Set_Schedule(int i, const char* start, const char* end, uint8_t selector, uint8_t enabled) {
  GeneralSettings& g = nrv_work.general_settings;
  Put(g.schedule_start[i], start);
  Put(g.schedule_end[i], end);
  g.schedule_day[i] = selector;
  g.schedule_switch[i] = enabled;
}

// Zeroes clock_local apart from weekday, hour and minute, so unset fields cannot sway the result,
// then reports schedule 0.
uint8_t State_At(int weekday, int hour, int minute) {
  clock_local = {};
  clock_local.tm_wday = weekday;
  clock_local.tm_hour = hour;
  clock_local.tm_min = minute;
  Evaluate_Schedules();
  return nrv_work.system_state.schedule_state[0];
}

// Start is inclusive and end exclusive. An end before the start wraps past midnight, equal times
// never switch on, and a 24:00 start acts as midnight. Any unreadable time text gives state 2,
// even when the schedule is switched off.
TEST(Schedules, TimesAndStates) {
  const struct {
    const char* start;
    const char* end;
    uint8_t enabled;
    int hour, minute;
    uint8_t state;
  } cases[] = {
      {"22:00", "06:00", 1, 23, 30, 1}, {"22:00", "06:00", 1, 5, 59, 1},  {"22:00", "06:00", 1, 6, 0, 0},
      {"22:00", "06:00", 1, 21, 59, 0}, {"22:00", "06:00", 1, 22, 0, 1},  {"08:00", "08:00", 1, 8, 0, 0},
      {"08:00", "08:00", 1, 12, 0, 0},  {"08:00", "17:00", 1, 8, 0, 1},   {"08:00", "17:00", 1, 17, 0, 0},
      {"24:00", "06:00", 1, 23, 59, 0}, {"24:00", "06:00", 1, 5, 0, 1},   {"24:01", "06:00", 1, 5, 0, 2},
      {"08:00", "24:00", 1, 23, 59, 1}, {"08:60", "17:00", 1, 9, 0, 2},   {"8:00", "17:00", 1, 9, 0, 2},
      {"", "17:00", 0, 9, 0, 2},        {"08:00", "17:00", 0, 9, 0, 0},   {"08:00", "17:0x", 0, 9, 0, 2},
  };
  for (const auto& c : cases) {
    memset(&nrv_work.system_state, 0, sizeof nrv_work.system_state);
    // Selector 9 selects every day, so weekday 3 always qualifies here.
    Set_Schedule(0, c.start, c.end, 9, c.enabled);
    EXPECT_EQ(State_At(3, c.hour, c.minute), c.state) << c.start << "-" << c.end << " " << c.hour << ":" << c.minute;
  }
  // Results are minutes since midnight: 23:59 gives 23 * 60 + 59 = 1439, 24:00 gives 1440, and
  // anything later gives -1.
  EXPECT_EQ(Parse_Schedule_Time("24:00", 6), 1440);
  EXPECT_EQ(Parse_Schedule_Time("24:01", 6), -1);
  EXPECT_EQ(Parse_Schedule_Time("23:59", 6), 1439);
}

TEST(Schedules, EverySelectorOnEveryWeekday) {
  // These are tm_wday bits with 0 as Sunday: 7 is Saturday and Sunday, 8 is Monday to Friday, 9 is
  // every day and 10 is none.
  const uint8_t masks[] = {1, 2, 4, 8, 16, 32, 64, 65, 62, 127, 0};
  for (uint8_t selector = 0; selector <= 10; selector++) {
    EXPECT_EQ(Schedule_Day_Mask(selector), masks[selector]);
    for (int weekday = 0; weekday < 7; weekday++) {
      memset(&nrv_work.system_state, 0, sizeof nrv_work.system_state);
      Set_Schedule(0, "00:00", "24:00", selector, 1);
      // An all-day window leaves only the day bit deciding: selector 8 on weekday 6 expects 62 >>
      // 6 & 1 = 0.
      EXPECT_EQ(State_At(weekday, 12, 0), masks[selector] >> weekday & 1) << int(selector) << " " << weekday;
    }
  }
}

TEST(Schedules, EachOfTheEightKeepsItsOwnState) {
  memset(&nrv_work.system_state, 0, sizeof nrv_work.system_state);
  // At 10:30 the odd schedules (from 10:00) must be on and the even ones (from 11:00) off, each
  // kept apart in one evaluation.
  for (int i = 0; i < 8; i++) Set_Schedule(i, i % 2 ? "10:00" : "11:00", "12:00", 9, 1);
  State_At(2, 10, 30);
  for (int i = 0; i < 8; i++) EXPECT_EQ(nrv_work.system_state.schedule_state[i], i % 2) << i;
}

}  // namespace
