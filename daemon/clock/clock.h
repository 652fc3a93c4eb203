// The board's clock: the date and time texts of the system state, the real-
// time clock (RTC) read at start and every 180 s while it is master, the
// clock-set requests of the client slots, the TZ rule built from the network
// record and the NTP runs on their schedule. Every program that sets the
// clock runs on the clock lane, one after the other, never in the pass.
#pragma once
#include <cstdint>
#include <cstddef>
#include <ctime>

#include "daemon/base/time_base.h"

// The local time copy clock_local (time_base.h) is refreshed from the system
// clock by Refresh_Clock_Texts; the schedules and the status words read it.

// Set: re-reading the clock first copies the RTC into the system clock. Set
// at start and on every pass while NTP is off; an NTP run clears it.
extern uint8_t RTC_Is_Master;

// Seconds the last NTP run took (ntp.sh and the RTC write after it).
extern int32_t ntp_run_seconds;

// Start-up: reads the RTC (waiting for it, bounded), prints the clock and
// sets the default date when the RTC held no time.
void Init_Clock();

// Every pass: texts, RTC, clock requests, schedules, RTC master, TZ and NTP.
void Clock_Task();

// Re-reads the clock: with the RTC master "hwclock -su" first, then the texts.
void Read_Rtc();

// System time to the local time copy and the date and time texts.
void Refresh_Clock_Texts();

// The clock-set requests of the nine client slots.
void Take_Clock_Requests();

// "hh:mm:ss" (exactly 8 characters) into t's hour, minute and second; 1 when valid.
int Parse_Time_Text(const char* text, struct tm* t);

// "dd.mm.yyyy" (exactly 10 characters, year 2000..2099) into t's day, month
// (0..11) and year; 1 when valid.
int Parse_Date_Text(const char* text, struct tm* t);

// A client asked for the TZ rule to be built again (the next clock task does).
void Request_Time_Zone_Rebuild();

// The time zone and NTP step of the clock task.
void Time_Zone_Task();

// Builds the TZ text of zone index zone (above 28: 13) with the DST rules
// into out (room bytes).
void Build_Tz_Text(uint8_t zone, const char* dst_start, const char* dst_end, char* out, size_t room);

// Evaluates the eight weekly schedules against the local time copy; a state
// change is stored and the combinations of that schedule are evaluated.
void Evaluate_Schedules();

// "hh:mm" (at most 5 characters, hours 0..23 and minutes 0..59, or 24:00)
// as minutes of the day; -1 when invalid.
int Parse_Schedule_Time(const char* text, size_t room);

// The weekday mask (bit n = weekday n, 0 Sunday) of a day selector; 0 for a
// selector above 9.
uint8_t Schedule_Day_Mask(uint8_t selector);

// Seconds by which the clock was just set forward (negative: back). The clock
// leaves it here when it sets the clock; the next ageing of the web sessions
// moves every session's last access by it and clears it.
extern int32_t clock_shift;

// Adds to clock_shift the step of the wall clock against the monotonic one
// since the last call (a program just set the clock).
void Note_Clock_Shift();

// Takes the offset of wall and monotonic clock anew (the start): what the
// wall clock did before is no step.
void Take_Wall_Offset();
