// Temperatures travel in quarter degrees Celsius (units, records, limits);
// people see whole degrees in the scale the general settings choose.
#pragma once
#include <cstdint>

#include "common/general_settings.h"

// Quarter degrees Celsius to whole display degrees: Celsius, or Fahrenheit
// when temperature_unit is 1 (GeneralSettings +1); any other byte is Celsius.
int32_t Quarter_Deg_To_Display(int32_t quarter_deg, uint8_t temperature_unit);

// The same with the scale of a general settings copy (each program passes
// its own working copy).
inline int32_t Quarter_Deg_To_Display(int32_t quarter_deg, const GeneralSettings& settings) {
  return Quarter_Deg_To_Display(quarter_deg, settings.temperature_unit);
}

// Output types a unit holds in whole degrees Celsius (the set points and
// differences of the cooling and liquid-cooling units): the bus carries
// degrees, the records and pages quarter degrees.
bool Output_In_Whole_Degrees(uint8_t output_type);
