// The decimal limits of the unit form applier, read by the forms' one
// number reader.
#include "web/common/form_number.h"
#include "web/config/unit_apply.h"

namespace {
// Largest whole part taken: its tenths must fit any limit word with room.
constexpr int64_t WHOLE_MAX = 100000000;
}  // namespace

int32_t Parse_Decimal_Tenths(const char* text, bool half_steps) {
  for (const char* p = text; *p; ++p) {
    if (*p != '.' && *p != ',' && (*p < '0' || *p > '9')) return -1;
  }
  // As far as the number goes: a second separator ends it; nothing reads as 0.
  FormNumber number;
  Read_Number_Start(text, &number);
  if (Number_Scaled(number, 0) > WHOLE_MAX) return -1;
  if (!half_steps) return static_cast<int32_t>(Number_Scaled(number, 1));
  // trunc(2x + 0.5) halves: the fraction's first two digits settle it,
  // from .25 up to the half, from .75 up to the next unit.
  const int64_t hundredths = Number_Scaled(number, 2);
  return static_cast<int32_t>(5 * ((2 * hundredths + 50) / 100));
}

int32_t Quantize_Tenths(int32_t tenths) {
  if (tenths >= 100) return (tenths + 5) / 10 * 10;
  return (tenths + 2) / 5 * 5;
}
