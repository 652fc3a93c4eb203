// Clock texts, RTC reads and the clock-set requests of the client slots.
#include "daemon/clock/clock.h"

#include <cstdio>
#include <cstring>

#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_format.h"
#include "daemon/clock/clock_state.h"
#include "daemon/base/run_command.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/clock/wall_clock.h"

uint8_t RTC_Is_Master;
int32_t clock_shift;
uint8_t clock_set_hold;
uint8_t ntp_hold;

namespace {

constexpr uint16_t REFRESH_EVERY_CALLS = 201;
constexpr uint32_t RTC_READ_MS = 179999;
// Up to here the system time is the epoch's first minutes: the RTC held none.
constexpr int64_t UNSET_CLOCK_S = 999;
constexpr int RTC_START_TIMEOUT_MS = 10000;
constexpr uint8_t CLOCK_SET_DATE = 1;
constexpr uint8_t CLOCK_SET_TIME = 2;

const char* const rtc_to_system[] = {"/sbin/hwclock", "-su", nullptr};

uint16_t refresh_calls;
uint32_t rtc_stamp;
int64_t wall_offset_ms;  // wall minus monotonic clock at the last look
bool wall_offset_taken;  // the first look only takes the offset: no step yet

int64_t Monotonic_Ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t Wall_Offset_Ms() { return Wall_Clock_Ms() - Monotonic_Ms(); }

// The texts last formatted and the fields of the local time copy they show:
// the copy changes once in 201 passes, the texts are written on every pass.
struct ClockTexts {
  int mday = -1, mon, year, hour, min, sec;
  char date[sizeof SystemState::date_text];
  char time[sizeof SystemState::time_text];
};
ClockTexts made;

// The texts of the local time copy; the system state changes only when they do.
void Write_Clock_Texts() {
  const struct tm& t = clock_local;
  if (t.tm_mday != made.mday || t.tm_mon != made.mon || t.tm_year != made.year || t.tm_hour != made.hour ||
      t.tm_min != made.min || t.tm_sec != made.sec) {
    made = {t.tm_mday, t.tm_mon, t.tm_year, t.tm_hour, t.tm_min, t.tm_sec, {}, {}};
    if (strftime(made.date, sizeof made.date, "%d.%m.%Y", &t) == 0) made.date[0] = '\0';
    if (strftime(made.time, sizeof made.time, "%H:%M:%S", &t) == 0) made.time[0] = '\0';
  }
  SystemState& state = nrv_work.system_state;
  if (strncmp(made.date, state.date_text, sizeof made.date) == 0 &&
      strncmp(made.time, state.time_text, sizeof made.time) == 0)
    return;
  strncpy(state.date_text, made.date, sizeof state.date_text);
  strncpy(state.time_text, made.time, sizeof state.time_text);
  state_dirty = 1;
}

bool Digits(const char* text, const int* at, int count, int* values) {
  for (int i = 0; i < count; i++) {
    const char a = text[at[i]];
    const char b = text[at[i] + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    values[i] = (a - '0') * 10 + (b - '0');
  }
  return true;
}

void After_Reread(int) {
  Note_Clock_Shift();
  Refresh_Clock_Texts();
  clock_set_hold = 0;
}

void After_Rtc_Write(int) {
  Refresh_Clock_Texts();
  if (!RTC_Is_Master) {
    After_Reread(0);
    return;
  }
  if (Queue_Program(LANE_CLOCK, rtc_to_system, After_Reread) != 0) clock_set_hold = 0;
}

void After_Date(int) {
  Note_Clock_Shift();
  if (Queue_Program(LANE_CLOCK, system_to_rtc, After_Rtc_Write) != 0) clock_set_hold = 0;
}

void After_Rtc_Read(int) {
  Note_Clock_Shift();
  Refresh_Clock_Texts();
}

// date, then the RTC from the system clock, the texts, the system clock from
// the RTC again and the texts: one chain, the clock task holds meanwhile.
void Set_Clock(const struct tm& t) {
  char stamp[24];
  snprintf(stamp, sizeof stamp, "%.2u%.2u%.2u%.2u%.4u.%.2u", static_cast<unsigned>(t.tm_mon + 1),
           static_cast<unsigned>(t.tm_mday), static_cast<unsigned>(t.tm_hour), static_cast<unsigned>(t.tm_min),
           static_cast<unsigned>(t.tm_year + 1900), static_cast<unsigned>(t.tm_sec));
  const char* const argv[] = {"/bin/date", stamp, nullptr};
  clock_set_hold = 1;
  if (Queue_Program(LANE_CLOCK, argv, After_Date) != 0) clock_set_hold = 0;
}

// A request's texts; a part the request does not give is the current one.
void Take_Clock_Texts(uint8_t given, const char* date_field, const char* time_field) {
  const SystemState& state = nrv_work.system_state;
  char date[sizeof state.date_text + 1];
  char time[sizeof state.time_text + 1];
  if (given & CLOCK_SET_DATE)
    Copy_Field(date, sizeof date, date_field, sizeof shared_segment->client_slots[0].clock_date);
  else
    Copy_Field(date, sizeof date, state.date_text, sizeof state.date_text);
  if (given & CLOCK_SET_TIME)
    Copy_Field(time, sizeof time, time_field, sizeof shared_segment->client_slots[0].clock_time);
  else
    Copy_Field(time, sizeof time, state.time_text, sizeof state.time_text);
  struct tm t = clock_local;
  if (Parse_Time_Text(time, &t) && Parse_Date_Text(date, &t)) Set_Clock(t);
}

}  // namespace

int Parse_Time_Text(const char* text, struct tm* t) {
  static const int at[] = {0, 3, 6};
  int v[3];
  if (strlen(text) != 8 || !Digits(text, at, 3, v)) return 0;
  if (v[0] > 23 || v[1] > 59 || v[2] > 59) return 0;
  t->tm_hour = v[0];
  t->tm_min = v[1];
  t->tm_sec = v[2];
  return 1;
}

int Parse_Date_Text(const char* text, struct tm* t) {
  static const int at[] = {0, 3, 6, 8};
  int v[4];
  if (strlen(text) != 10 || !Digits(text, at, 4, v)) return 0;
  const int year = v[2] * 100 + v[3];
  if (v[0] < 1 || v[0] > 31 || v[1] < 1 || v[1] > 12 || year < 2000 || year > 2099) return 0;
  t->tm_mday = v[0];
  t->tm_mon = v[1] - 1;
  t->tm_year = year - 1900;
  return 1;
}

void Refresh_Clock_Texts() {
  const time_t t = static_cast<time_t>(Wall_Clock_Ms() / 1000);
  localtime_r(&t, &clock_local);
  Write_Clock_Texts();
  state_dirty = 1;
}

void Note_Clock_Shift() {
  if (!wall_offset_taken) {
    Take_Wall_Offset();
    return;
  }
  const int64_t step = Wall_Offset_Ms() - wall_offset_ms;
  // Below a second it is the reading's jitter, not a step.
  if (step > -1000 && step < 1000) return;
  const int64_t seconds = (step + (step < 0 ? -500 : 500)) / 1000;
  clock_shift = static_cast<int32_t>(clock_shift + seconds);
  wall_offset_ms += seconds * 1000;
}

void Take_Wall_Offset() {
  wall_offset_ms = Wall_Offset_Ms();
  wall_offset_taken = true;
}

void Read_Rtc() {
  rtc_stamp = now;
  if (!RTC_Is_Master) {
    Refresh_Clock_Texts();
    return;
  }
  if (Lane_Waiting(LANE_CLOCK, rtc_to_system)) return;
  Queue_Program(LANE_CLOCK, rtc_to_system, After_Rtc_Read);
}

void Take_Clock_Requests() {
  if (!shared_segment) return;
  for (uint8_t n = 0; n < CLIENT_SLOT_COUNT; n++) {
    ClientSlot& slot = shared_segment->client_slots[n];
    if (Shm_Get_Byte(&slot.clock_set) == 0) continue;
    const uint8_t given = Shm_Take_Byte(&slot.clock_set);
    if (given == 0 || Shm_Lock() != 0) continue;
    char date[sizeof slot.clock_date];
    char time[sizeof slot.clock_time];
    memcpy(date, slot.clock_date, sizeof date);
    memcpy(time, slot.clock_time, sizeof time);
    Shm_Unlock();
    Take_Clock_Texts(given, date, time);
  }
}

void Init_Clock() {
  clock_set_hold = 0;
  ntp_hold = 0;
  Reset_Ntp_Countdown();
  RTC_Is_Master = 1;
  // Waited for: an unset system clock at boot would else overwrite a good RTC.
  char out[256];
  Run_Program_Output(rtc_to_system, out, sizeof out, RTC_START_TIMEOUT_MS);
  Take_Wall_Offset();
  rtc_stamp = now;
  Refresh_Clock_Texts();
  const SystemState& state = nrv_work.system_state;
  printf("\r\nSetting up clock %.*s %.*s UTC\r\n", static_cast<int>(sizeof state.time_text), state.time_text,
         static_cast<int>(sizeof state.date_text), state.date_text);
  // No TZ rule is in the environment yet: the first clock task builds it.
  Request_Time_Zone_Rebuild();
  if (Wall_Clock_Ms() / 1000 <= UNSET_CLOCK_S) {
    Take_Clock_Texts(CLOCK_SET_DATE, "01.01.2007", nullptr);
    printf("\n\rDate/Time invalid, set to default (01.01.2007)\r\n");
  }
}

void Clock_Task() {
  if (!clock_set_hold && !ntp_hold) {
    if (++refresh_calls >= REFRESH_EVERY_CALLS) {
      refresh_calls = 0;
      Refresh_Clock_Texts();
    }
    if (now - rtc_stamp > RTC_READ_MS) Read_Rtc();
    Write_Clock_Texts();
  }
  Take_Clock_Requests();
  Evaluate_Schedules();
  if (!nrv_work.net_config.ntp_enabled) RTC_Is_Master = 1;
  Time_Zone_Task();
}
