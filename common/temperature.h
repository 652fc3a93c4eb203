// Temperatures travel in quarter degrees Celsius (units, records, limits);
// people see whole degrees in the scale the general settings choose.
#pragma once
#include <cstdint>

#include "common/general_settings.h"

// What a quarter-degree value is to a person: an absolute temperature, a
// difference (no 32 degree offset in Fahrenheit) or a temperature slot's
// offset, which has a rule of its own. Absolute and difference: v := q + 2,
// in Fahrenheit v * 9 / 5 (+ 128 when absolute), shown v >> 2. Offset: q / 4,
// in Fahrenheit (9 q + 18) / 20, below zero (9 q - 18) / 20. Each division
// truncates toward zero and the shift is arithmetic, toward minus infinity:
// -1 quarter degree shows as 0 and -3 as -1; an offset of one quarter shows
// as 1 F.
enum DegreeKind { DEGREES_ABSOLUTE, DEGREES_DIFFERENCE, DEGREES_OFFSET };

// Quarter degrees Celsius to whole display degrees of kind.
int32_t Display_Degrees(int32_t quarter_deg, DegreeKind kind, bool fahrenheit);

// Whole display degrees of kind back to quarter degrees Celsius. In Celsius a
// degree is four quarters. In Fahrenheit it is the quarter that shows as
// value, nearest the exact conversion, sought within lo..hi among the
// multiples of step (4 for a value a unit holds in whole degrees; where none
// shows value, the nearest): a degree reaching a bound that no quarter within
// shows (a bound printed rounded) gives the bound; a value outside the range
// comes back outside lo..hi for the caller to refuse.
int32_t Display_Degrees_To_Quarter(int32_t value, DegreeKind kind, bool fahrenheit, int32_t lo, int32_t hi,
                                   int32_t step);

// An absolute temperature in whole display degrees: Celsius, or Fahrenheit
// when temperature_unit is 1 (GeneralSettings +1); any other byte is Celsius.
inline int32_t Quarter_Deg_To_Display(int32_t quarter_deg, uint8_t temperature_unit) {
  return Display_Degrees(quarter_deg, DEGREES_ABSOLUTE, temperature_unit == 1);
}

// The same with the scale of a general settings copy (each program passes
// its own working copy).
inline int32_t Quarter_Deg_To_Display(int32_t quarter_deg, const GeneralSettings& settings) {
  return Quarter_Deg_To_Display(quarter_deg, settings.temperature_unit);
}

// Output types a unit holds in whole degrees Celsius (the set points and
// differences of the cooling and liquid-cooling units): the bus carries
// degrees, the records and pages quarter degrees.
bool Output_In_Whole_Degrees(uint8_t output_type);
