// The 16-bit date and time words of the status-change list and the records
// that carry a time stamp: date = years since 2000 in bits 9-15, month in 5-8,
// day in 0-4; time = hour in 11-15, minute in 5-10, seconds halved in 0-4.
// nrv_main packs its clock's local time copy (clock_local).
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>

inline uint16_t Pack_Date_Word(const struct tm& t) {
  return static_cast<uint16_t>(((t.tm_year - 100) & 0x7F) << 9 | ((t.tm_mon + 1) & 0x0F) << 5 | (t.tm_mday & 0x1F));
}

inline uint16_t Pack_Time_Word(const struct tm& t) {
  return static_cast<uint16_t>((t.tm_hour & 0x1F) << 11 | (t.tm_min & 0x3F) << 5 | ((t.tm_sec / 2) & 0x1F));
}

// A date word read back as "dd.mm.20yy" (out: at least 11 bytes).
inline void Date_Word_Text(uint16_t word, char* out, size_t room) {
  snprintf(out, room, "%.2d.%.2d.20%.2d", word & 0x1F, word >> 5 & 0x0F, word >> 9 & 0x7F);
}

// A time word read back as "hh:mm:ss", the seconds even (out: at least 9 bytes).
inline void Time_Word_Text(uint16_t word, char* out, size_t room) {
  snprintf(out, room, "%.2d:%.2d:%.2d", word >> 11 & 0x1F, word >> 5 & 0x3F, (word & 0x1F) * 2);
}
