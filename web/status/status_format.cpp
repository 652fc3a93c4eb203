/*
 * Turns the cgi_image snapshot into the display pieces of the status pages. Sensor_Format looks a
 * slot's sensor type up in kind_ranges to choose how its value shows: as a state text, a number
 * with a unit, a display temperature or an output. It fills a caller's SensorLook, whose value and
 * unit_text may point into that look's own number and unit_room buffers. Background_Style writes
 * the body style for the background setting, and Supply_Has_Alarm scans one supply unit's three
 * voltage states.
 */
#include "web/status/status_format.h"

#include <cstdio>

#include "common/sensor_type.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "common/xml_text.h"
#include "web/common/cgi_display.h"
#include "web/common/cgi_image.h"
#include "web/common/status_colours.h"

namespace {

// How a sensor type reads on the pages.
enum SensorKind : uint8_t {
  KIND_OUTPUT,       // outputs and other kinds that measure nothing
  KIND_STATE,        // the value is the status word
  KIND_IMPULSE,
  KIND_TEMPERATURE,
  KIND_ANALOG,
  KIND_NUMBER,       // a plain number with a fixed unit
};

// An inclusive range of types. unit_text is read only for KIND_NUMBER, and type 106 gets a blank
// space as its unit.
struct KindRange {
  uint8_t first, last;
  SensorKind kind;
  const char* unit_text;  // KIND_NUMBER
};

// Types not listed are outputs.
const KindRange kind_ranges[] = {
    {4, 4, KIND_STATE, nullptr},         {5, 5, KIND_IMPULSE, nullptr},       {6, 8, KIND_STATE, nullptr},
    {10, 10, KIND_TEMPERATURE, nullptr}, {11, 11, KIND_ANALOG, nullptr},      {12, 12, KIND_NUMBER, "% rH"},
    {13, 14, KIND_STATE, nullptr},       {17, 17, KIND_STATE, nullptr},       {18, 18, KIND_NUMBER, "V"},
    {19, 19, KIND_STATE, nullptr},       {21, 21, KIND_NUMBER, "%"},          {22, 23, KIND_STATE, nullptr},
    {33, 33, KIND_STATE, nullptr},       {34, 34, KIND_NUMBER, "%"},          {35, 37, KIND_STATE, nullptr},
    {100, 101, KIND_TEMPERATURE, nullptr}, {102, 102, KIND_NUMBER, "% rH"}, {103, 105, KIND_STATE, nullptr},
    {106, 106, KIND_NUMBER, "&nbsp;"},   {108, 108, KIND_TEMPERATURE, nullptr}, {110, 111, KIND_STATE, nullptr},
};

// Returns the first matching entry, or nullptr for an unlisted type, which Sensor_Format treats as
// an output. Returning the entry, not just its kind, lets the caller reach its unit text.
const KindRange* Kind_Of(unsigned type) {
  for (const KindRange& r : kind_ranges) {
    if (type >= r.first && type <= r.last) return &r;
  }
  return nullptr;
}

// Output types that report a state of their own.
bool Output_Has_State(unsigned output_type) {
  return output_type == 9 || output_type == 11 || output_type == 23 || output_type == 24;
}

// Status 5 reads "alarm" only for a cooling device; every status not listed reads "ok".
const char* Class_Word(unsigned status, bool cooling_device) {
  switch (status) {
    case 3: return "tout";
    case 6: return "warn";
    case 7: return "low";
    case 8: return "high";
    case 5: return cooling_device ? "alarm" : "ok";
    default: return "ok";
  }
}

}  // namespace

void Background_Style(char* out, size_t room, unsigned image) {
  switch (cgi_image.general_settings.page_background) {
    case 1: snprintf(out, room, "background-color:%s;", "#ffffff"); break;
    case 2: snprintf(out, room, "background-color:%s;", "#dddddd"); break;
    case 3: snprintf(out, room, "background-color:%s;", "#b2b6c2"); break;
    // Any setting other than 1 to 3, 0 included, adds a background image. image is masked to its
    // low byte and increased by one, so 2 picks rmbck3.jpg and 255 picks rmbck256.jpg; snprintf
    // cuts the style to room.
    default:
      snprintf(out, room, "background-color:%s; background-image: url(images/rmbck%.1u.jpg);", "#b2b6c2",
               (image & 0xFFu) + 1);
  }
}

bool Supply_Has_Alarm(unsigned supply) {
  for (unsigned i = 0; i < 3; i++) {
    // supply & 1 picks the group of three: supply 0 reads voltage states 0 to 2, supply 1 reads 3
    // to 5.
    uint8_t s = cgi_image.system_state.voltage_state[3 * (supply & 1) + i];
    if (s == 5 || s == 6) return true;
  }
  return false;
}

void Sensor_Format(unsigned unit, unsigned slot, SensorLook* look) {
  const UnitStatus& status = cgi_image.unit_status[unit];
  const UnitConfig& config = cgi_image.unit_config[unit];
  unsigned type = config.sensor_type[slot];
  unsigned s = status.message_status[slot];
  look->cooling_device = type == SENSOR_TYPE_WL_COOLING_DEVICE;
  look->class_word = Class_Word(s, look->cooling_device);
  // A cooling device keeps its status class word but is drawn black for any status.
  look->colour = look->cooling_device ? COLOUR_BLACK : Status_Colour_Index(s);
  look->label = Get_Text(TEXT_SENSOR_TYPE + static_cast<int>(type));
  // Defaults come first, so each branch changes only what it needs: value points at the emptied
  // number buffer and unit_text at a blank.
  look->value = look->number;
  look->unit_text = "&nbsp;";
  look->number[0] = '\0';
  look->unit_room[0] = '\0';
  int32_t value = status.sensor_value[slot];
  const KindRange* kind = Kind_Of(type);
  switch (kind ? kind->kind : KIND_OUTPUT) {
    case KIND_OUTPUT: {
      // A slot at or past UNIT_OUTPUTS reads output type 0, which has no state of its own, so it
      // gets the fixed label and the value "0".
      unsigned output_type = slot < UNIT_OUTPUTS ? status.output_type[slot] : 0;
      if (Output_Has_State(output_type)) {
        look->label = Get_Text(TEXT_OUTPUT_TYPE + static_cast<int>(output_type));
        look->value = Get_Text(TEXT_MESSAGE_STATE + static_cast<int>(s));
      } else {
        look->label = Get_Text(1062);
        look->value = "0";
      }
      break;
    }
    case KIND_STATE:
      look->value = Get_Text(TEXT_MESSAGE_STATE + static_cast<int>(s));
      break;
    case KIND_IMPULSE:
      snprintf(look->number, sizeof look->number, "%d", value);
      look->unit_text = Get_Text(690);
      break;
    case KIND_TEMPERATURE:
      snprintf(look->number, sizeof look->number, "%d", Sensor_Value_To_Display(value, unit, slot));
      // A temperature_unit of 1 shows degrees Fahrenheit, anything else Celsius; the number itself
      // comes already converted by Sensor_Value_To_Display.
      look->unit_text = cgi_image.general_settings.temperature_unit == 1 ? "&deg;F" : "&deg;C";
      break;
    case KIND_ANALOG:
      snprintf(look->number, sizeof look->number, "%d", value);
      // The escape is bounded by both the source field's size and unit_room, and unit_text then
      // points into the look itself.
      Xml_Escape(look->unit_room, sizeof look->unit_room, config.unit_text[slot], sizeof config.unit_text[slot]);
      look->unit_text = look->unit_room;
      break;
    case KIND_NUMBER:
      snprintf(look->number, sizeof look->number, "%d", value);
      look->unit_text = kind->unit_text;
      break;
  }
}
