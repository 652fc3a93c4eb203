#include "common/temperature.h"

namespace {

// 64-bit, so that a stray value near the int32 ends cannot overflow.
int64_t Shown(int64_t q, DegreeKind kind, bool fahrenheit) {
  switch (kind) {
    case DEGREES_ABSOLUTE:
      return fahrenheit ? ((q + 2) * 9 / 5 + 128) >> 2 : (q + 2) >> 2;
    case DEGREES_DIFFERENCE:
      return fahrenheit ? ((q + 2) * 9 / 5) >> 2 : (q + 2) >> 2;
    case DEGREES_OFFSET:
      return fahrenheit ? (9 * q + (q >= 0 ? 18 : -18)) / 20 : q / 4;
  }
  return q;
}

// Display degrees as ninths of a quarter degree Celsius, exact.
int64_t Quarter_Ninths(int64_t value, DegreeKind kind, bool fahrenheit) {
  if (!fahrenheit) return value * 36;
  return kind == DEGREES_ABSOLUTE ? (value * 4 - 128) * 5 : value * 20;
}

}  // namespace

int32_t Display_Degrees(int32_t quarter_deg, DegreeKind kind, bool fahrenheit) {
  return static_cast<int32_t>(Shown(quarter_deg, kind, fahrenheit));
}

// The display rounds before it scales, so the exact quarter of a Fahrenheit
// degree below freezing may show one degree off: the quarter stored is one
// the page shows as the degree typed, else the page would say "stored as"
// another degree.
int32_t Display_Degrees_To_Quarter(int32_t value, DegreeKind kind, bool fahrenheit, int32_t lo, int32_t hi,
                                   int32_t step) {
  if (!fahrenheit) return value * 4;
  const int64_t exact = Quarter_Ninths(value, kind, true);
  // Floor of the exact quarter; a shown degree is within a degree of it.
  const int64_t base = exact >= 0 ? exact / 9 : -((-exact + 8) / 9);
  auto off = [exact](int64_t q) { return q * 9 > exact ? q * 9 - exact : exact - q * 9; };
  int64_t best = 0, best_in = 0, nearest = 0;
  bool any = false, any_in = false, any_step = false;
  for (int64_t q = base - 2 * step - 4; q <= base + 2 * step + 5; q++) {
    if (q % step != 0) continue;
    if (!any_step || off(q) < off(nearest)) nearest = q;
    any_step = true;
    if (Shown(q, kind, true) != value) continue;
    if (!any || off(q) < off(best)) best = q;
    any = true;
    if (q < lo || q > hi) continue;
    if (!any_in || off(q) < off(best_in)) best_in = q;
    any_in = true;
  }
  if (any_in) return static_cast<int32_t>(best_in);
  if (!any) best = nearest;
  if (best < lo && int64_t{lo} * 9 < Quarter_Ninths(int64_t{value} + 1, kind, true)) return lo;
  if (best > hi && int64_t{hi} * 9 > Quarter_Ninths(int64_t{value} - 1, kind, true)) return hi;
  return static_cast<int32_t>(best);
}

bool Output_In_Whole_Degrees(uint8_t t) {
  return t == 14 || t == 15 || t == 16 || t == 21 || t == 22 || t == 32 || t == 33;
}
