// What the clock's files share among themselves: the hold flags of the clock
// task and the NTP countdown.
#pragma once
#include <cstdint>

// Set while a clock-set chain or an NTP run is under way: the clock task
// neither refreshes its texts nor reads the RTC meanwhile.
extern uint8_t clock_set_hold;
extern uint8_t ntp_hold;

// The RTC written from the system clock, after every program that set it.
inline const char* const system_to_rtc[] = {"/sbin/hwclock", "-wu", nullptr};

// Loads the NTP countdown from the interval of the network record.
void Reset_Ntp_Countdown();
