// The eight weekly schedules: on between a start and an end time of the day
// on the days of their selector; a change drives the combinations.
#include <cstring>

#include "common/text_format.h"
#include "daemon/clock/clock.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/combinations.h"

namespace {

constexpr int SCHEDULES = 8;
constexpr uint8_t SCHEDULE_OFF = 0;
constexpr uint8_t SCHEDULE_ON = 1;
constexpr uint8_t SCHEDULE_INVALID = 2;
// The combinations' source code of the schedules.
constexpr uint8_t SCHEDULE_SOURCE = 10;
constexpr int MINUTES_PER_HOUR = 60;
constexpr int DAY_END = 24 * MINUTES_PER_HOUR;

// Sunday .. Saturday, weekend, Monday to Friday, every day.
constexpr uint8_t day_masks[] = {1, 2, 4, 8, 16, 32, 64, 65, 62, 127};

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Worked example with start 22:00 (1320) and end 06:00 (360): the range wraps past midnight, so
// 23:30 (1410) and 05:00 (300) are on and 12:00 (720) is off. Equal start and end times are never
// on.
uint8_t Schedule_State(int i, int minute_of_day, int weekday) {
  const GeneralSettings& g = nrv_work.general_settings;
  const int start = Parse_Schedule_Time(g.schedule_start[i], sizeof g.schedule_start[i]);
  const int end = Parse_Schedule_Time(g.schedule_end[i], sizeof g.schedule_end[i]);
  // An unreadable start or end time is reported as invalid before the switch and the day are
  // checked, so even a switched-off schedule with a bad time shows as invalid.
  if (start < 0 || end < 0) return SCHEDULE_INVALID;
  // Weekday follows tm_wday (0 is Sunday), so bit 0 of the mask is Sunday. Selector 8 gives mask
  // 62, which is bits 1 to 5, Monday to Friday.
  if (!g.schedule_switch[i] || !(Schedule_Day_Mask(g.schedule_day[i]) >> weekday & 1)) return SCHEDULE_OFF;
  bool on;
  if (start < end) {
    on = start <= minute_of_day && minute_of_day < end;
  } else if (end < start) {
    on = minute_of_day < end || minute_of_day >= start;
  } else {
    on = false;
  }
  return on ? SCHEDULE_ON : SCHEDULE_OFF;
}

}  // namespace

uint8_t Schedule_Day_Mask(uint8_t selector) {
  // A selector of 10 or more gives mask 0, so the schedule is off on every day.
  return selector < sizeof day_masks ? day_masks[selector] : 0;
}

int Parse_Schedule_Time(const char* text, size_t room) {
  char t[8];
  Copy_Field(t, sizeof t, text, room);
  // Only exactly five characters of the form HH:MM pass. For example, "07:30" gives 7*60+30 = 450.
  if (strlen(t) != 5 || !Digit(t[0]) || !Digit(t[1]) || t[2] != ':' || !Digit(t[3]) || !Digit(t[4])) return -1;
  const int hours = (t[0] - '0') * 10 + (t[1] - '0');
  const int minutes = (t[3] - '0') * 10 + (t[4] - '0');
  const int value = hours * MINUTES_PER_HOUR + minutes;
  // "24:00" gives 1440 and is accepted as the end of the day. "24:01" or "25:00" goes past DAY_END
  // and is refused, as is any minute value of 60 or more.
  if (minutes >= MINUTES_PER_HOUR || value > DAY_END) return -1;
  return value;
}

void Evaluate_Schedules() {
  const int minute_of_day = clock_local.tm_hour * MINUTES_PER_HOUR + clock_local.tm_min;
  for (int i = 0; i < SCHEDULES; i++) {
    const uint8_t state = Schedule_State(i, minute_of_day, clock_local.tm_wday);
    // Combinations are evaluated only for a schedule whose state changed since the last pass.
    if (state == nrv_work.system_state.schedule_state[i]) continue;
    nrv_work.system_state.schedule_state[i] = state;
    state_dirty = 1;
    Evaluate_Combinations(SCHEDULE_SOURCE, static_cast<uint8_t>(i));
  }
}
