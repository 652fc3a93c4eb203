/*
 * Turns a raw sensor reading into the value a page shows, using the working image's configuration:
 * a temperature conversion for every reading of a non-bus unit, or for a bus slot whose configured
 * type is a temperature kind.
 */
#include "web/common/cgi_display.h"

#include "common/temperature.h"
#include "web/common/cgi_image.h"
#include "web/common/web_rights.h"

int32_t Sensor_Value_To_Display(int32_t value, unsigned unit, unsigned slot) {
  // The supply units have no configuration record; theirs are always quarter degrees.
  if (!Unit_Is_Bus(unit)) return Quarter_Deg_To_Display(value, cgi_image.general_settings);
  // A slot past the configured sensor array has no type to look up, so its value passes through
  // unconverted instead of indexing out of range.
  if (slot >= CONFIG_SENSORS) return value;
  switch (cgi_image.unit_config[unit].sensor_type[slot]) {
    case SENSOR_TYPE_TEMPERATURE:
    case SENSOR_TYPE_WL_TEMPERATURE_D:
    case SENSOR_TYPE_WL_TEMPERATURE_E:
    case SENSOR_TYPE_WL_COOLING_DEVICE:
      return Quarter_Deg_To_Display(value, cgi_image.general_settings);
    default:
      return value;
  }
}
