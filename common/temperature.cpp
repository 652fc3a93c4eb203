#include "common/temperature.h"

int32_t Quarter_Deg_To_Display(int32_t x, uint8_t temperature_unit) {
  // 64-bit so a stray value near the int32 ends cannot overflow. The division
  // truncates toward zero and the shift is arithmetic, as the pages have
  // always shown it (-1 quarter degree is 0 degrees, -3 is -1).
  int64_t v = static_cast<int64_t>(x) + 2;
  if (temperature_unit == 1) v = v * 9 / 5 + 128;
  return static_cast<int32_t>(v >> 2);
}

bool Output_In_Whole_Degrees(uint8_t t) {
  return t == 14 || t == 15 || t == 16 || t == 21 || t == 22 || t == 32 || t == 33;
}
