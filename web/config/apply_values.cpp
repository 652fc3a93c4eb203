// The value readers of the unit form applier.
#include <cstddef>

#include "web/config/unit_apply.h"

namespace {
// Largest whole part taken: its tenths must fit any limit word with room.
constexpr int32_t WHOLE_MAX = 100000000;
}  // namespace

// Decimal arithmetic on the digits, not binary floating point: "2.3" is 23
// tenths, never 22.
int32_t Parse_Decimal_Tenths(const char* text, bool half_steps) {
  for (const char* p = text; *p; ++p) {
    if (*p != '.' && *p != ',' && (*p < '0' || *p > '9')) return -1;
  }
  int32_t whole = 0;
  const char* p = text;
  for (; *p >= '0' && *p <= '9'; ++p) {
    whole = whole * 10 + (*p - '0');
    if (whole > WHOLE_MAX) return -1;
  }
  // The fraction's first two digits settle both roundings; a second
  // separator ends the number.
  int tenth = 0, hundredth = 0;
  if (*p == '.' || *p == ',') {
    ++p;
    if (*p >= '0' && *p <= '9') tenth = *p++ - '0';
    if (*p >= '0' && *p <= '9') hundredth = *p - '0';
  }
  if (!half_steps) return whole * 10 + tenth;
  // trunc(2x + 0.5): a fraction from .25 up rounds to the half, from .75 up to the next unit.
  int hundredths = tenth * 10 + hundredth;
  int halves = hundredths >= 75 ? 2 : hundredths >= 25 ? 1 : 0;
  return 5 * (2 * whole + halves);
}

int32_t Quantize_Tenths(int32_t tenths) {
  if (tenths >= 100) return (tenths + 5) / 10 * 10;
  return (tenths + 2) / 5 * 5;
}

namespace {

// Length of the digits at text.
size_t Digits(const char* text) {
  size_t n = 0;
  while (text[n] >= '0' && text[n] <= '9') ++n;
  return n;
}

}  // namespace

bool Is_Whole_Number(const char* text) {
  if (*text == '-' || *text == '+') ++text;
  size_t n = Digits(text);
  return n > 0 && text[n] == '\0';
}

bool Is_Decimal_Number(const char* text) {
  if (*text == '-' || *text == '+') ++text;
  size_t digits = Digits(text);
  text += digits;
  if (*text == '.' || *text == ',') {
    const size_t fraction = Digits(++text);
    digits += fraction;
    text += fraction;
  }
  return digits > 0 && *text == '\0';
}
