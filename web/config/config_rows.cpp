/*
 * Prints the rows of the unit configuration forms and the small helpers they share: the
 * temperature scale's unit and range texts, the fan-control threshold's ranges, slot types and
 * status colours. Each input row opens with Put_Row_Head, names its input "p" plus the field
 * number, and prints the value through Put_Field_Text or Put_Field_Number, then any refusal note
 * for that field. The message block is driven by the tables number_fields, choice_rows and
 * short_text_rows. Their member pointers pick the slot's byte or text out of
 * cgi_image.unit_config.
 */
#include "web/config/config_rows.h"

#include <cstdio>
#include <cstring>

#include "common/segment.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_table.h"
#include "common/unit_config.h"
#include "common/unit_type.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/status_colours.h"
#include "web/config/config_html.h"
#include "web/common/form_refusals.h"
#include "web/config/config_state.h"

namespace {

constexpr int TEXT_RANGE_LABEL = 1019;
constexpr int TEXT_TYPE_LABEL = 1025;
constexpr int TEXT_NAME_LABEL = 1026;
constexpr int TEXT_TYPE_NAMES = 300;
constexpr int TEXT_STATUS_NAMES = 240;
constexpr unsigned SHORT_TEXT_SHOWN = 7;  // of the 8-byte message texts

// Opens a row with an empty first cell and the label cell; every caller prints the value cell and
// closes the row itself.
void Put_Row_Head(const char* label) {
  printf(" <tr height=25 style=\"background-color:#cccccc\">\r\n  <td></td>\r\n  <td id=bb12l>%s</td>\r\n", label);
}

// field is printed with %.3u, which keeps at least three digits, so 32 names "p032" and 3004 names
// "p3004"; size is both the box width and its maxlength.
struct NumberField {
  uint16_t field;
  int16_t label_text;  // 0: label below
  const char* label;
  uint8_t size;
  const char* unit;
  const char* range;
};

// The fixed number fields: what the form applier reads back by these numbers.
const NumberField number_fields[] = {
    {32, 42, nullptr, 3, "s", "0...999s"},
    {39, 43, nullptr, 3, "s", "10...999s"},
    {38, 121, nullptr, 3, "s", "0...999s"},
    {3004, 1269, nullptr, 2, "%", "1...10%"},
    {3002, 118, nullptr, 7, "", "-100000...100000"},
    {3003, 119, nullptr, 7, "", "-100000...100000"},
    {2302, 0, "St", 3, "°C", "20...55°C"},
    {2303, 0, "Fi", 3, "K", "10...60K (99=off)"},
    {2306, 0, "H1", 3, "K", "2...10K"},
    {2307, 0, "H2", 3, "K", "3...15K"},
};

// Two-way choices of the message block: field, label, choice texts, the byte per slot.
struct ChoiceRow {
  // A MSG_* bit that Put_Message_Block tests against its rows mask; the table order is the print
  // order.
  uint8_t rows;
  uint8_t field;
  int16_t label_text;
  int16_t text0, text1;
  // Points to the unit's per-message array, indexed by the slot number.
  uint8_t (UnitConfig::*bytes)[CONFIG_MESSAGES];
};

const ChoiceRow choice_rows[] = {
    {MSG_RELAY, 26, 44, 1046, 1047, &UnitConfig::relay_flag},
    {MSG_BUZZER, 27, 45, 1046, 1047, &UnitConfig::buzzer_flag},
    {MSG_LATCH, 28, 46, 47, 48, &UnitConfig::latch_flag},
};

struct ShortTextRow {
  uint8_t rows;
  uint8_t field;
  int16_t label_text;
  char (UnitConfig::*texts)[CONFIG_SENSORS][8];
};

const ShortTextRow short_text_rows[] = {
    {MSG_TEXT_A, 31, 49, &UnitConfig::short_text_a},
    {MSG_TEXT_B, 37, 51, &UnitConfig::short_text_b},
};

}  // namespace

const char* Temperature_Unit_Text() { return Fahrenheit_Set() ? "&deg;F" : "&deg;C"; }

const char* Temperature_Range_Text() { return Fahrenheit_Set() ? "-22...212&deg;F" : "-30...100&deg;C"; }

// True only for slot 0 of a unit 0..3 whose type is fan control.
bool Fan_Threshold_Slot(unsigned u, unsigned s) {
  return u < UNIT_COUNT && s == 0 && cgi_image.unit_config[u].unit_type == UNIT_TYPE_FAN_CONTROL;
}

// 20...40 degrees Celsius, whole degrees in either scale.
static_assert(FAN_THRESHOLD_MIN == 80 && FAN_THRESHOLD_MAX == 160);
const char* Fan_Threshold_Range_Text(unsigned field) {
  static const char* const celsius[] = {"20...100&deg;C", "20...40&deg;C", "-30...40&deg;C"};
  static const char* const fahrenheit[] = {"68...212&deg;F", "68...104&deg;F", "-22...104&deg;F"};
  // Fields 23, 24 and 25 pick entries 0, 1 and 2; any other field gets the 20...40 range, e.g.
  // field 30 gives i = 1.
  const unsigned i = field >= 23 && field <= 25 ? field - 23 : 1;
  return Fahrenheit_Set() ? fahrenheit[i] : celsius[i];
}

// Field 23 only raises lo, field 25 only lowers hi, and field 24 does both. For example, field 23
// with lo = INT32_MIN becomes 80, which is 20 degrees Celsius in quarter degrees.
void Narrow_Fan_Threshold_Range(unsigned field, int32_t& lo, int32_t& hi) {
  if ((field == 23 || field == 24) && lo < FAN_THRESHOLD_MIN) lo = FAN_THRESHOLD_MIN;
  if ((field == 24 || field == 25) && hi > FAN_THRESHOLD_MAX) hi = FAN_THRESHOLD_MAX;
}

// Reads the live segment rather than the snapshot; the unit page's request handler clears this
// byte before it shows the page.
bool Config_Info_View() { return Shm_Get_Byte(&shared_segment->client_slots[SLOT_CGI].page_state) != 0; }

// Out-of-range units or slots give type 0, so Put_Type_Row then shows text 300.
unsigned Config_Slot_Type(unsigned u, unsigned s) {
  return u < UNIT_COUNT && s < CONFIG_SENSORS ? cgi_image.unit_config[u].sensor_type[s] : 0;
}

const char* Config_Status_Colour(unsigned status) { return Page_Colour(Status_Colour_Index(status)); }

void Put_Hidden_Field(unsigned field, unsigned value) {
  printf(" <input type=hidden name=\"p%.3u\" value=\"%u\">\r\n", field, value);
}

void Put_Info_Row(const char* label, const char* value) {
  Put_Row_Head(label);
  printf("  <td id=bn12l>%s</td>\r\n </tr>\r\n", value);
}

// Pads a table with rows whose label and value are both empty.
void Put_Blank_Rows(unsigned n) {
  for (unsigned i = 0; i < n; i++) Put_Info_Row("", "");
}

void Put_State_Row(const char* label, const char* colour, const char* value) {
  Put_Row_Head(label);
  printf("  <td id=bb12l style=\"color:%s\">%s</td>\r\n </tr>\r\n", colour, value);
}

// n caps how many bytes of text are shown; the suffix is printed small after the box and before
// any refusal note.
void Put_Text_Row(const char* label, unsigned field, const char* text, unsigned n, unsigned size,
                  const char* suffix) {
  Put_Row_Head(label);
  printf("  <td id=bn12l><input type=text name=\"p%.3u\" size=%u maxlength=%u value=\"", field, size, size);
  Put_Field_Text(field, text, n, label);
  printf("\"> <small>%s</small>", suffix);
  Put_Refusal_Note(field);
  fputs("</td>\r\n </tr>\r\n", stdout);
}

void Put_Number_Row(const char* label, unsigned field, int32_t value, unsigned size, const char* unit,
                    const char* range) {
  Put_Row_Head(label);
  printf("  <td id=bn12l><input type=text name=\"p%.3u\" size=%u maxlength=%u value=\"", field, size, size);
  Put_Field_Number(field, value, label);
  printf("\"> <b>%s</b> <small>[%s: %s]</small>", unit, Get_Text(TEXT_RANGE_LABEL), range);
  Put_Refusal_Note(field);
  fputs("</td>\r\n </tr>\r\n", stdout);
}

void Put_Decimal_Row(const char* label, unsigned field, unsigned whole, unsigned tenths, unsigned size,
                     const char* unit, const char* range) {
  Put_Row_Head(label);
  char value[24];
  // Whole and tenths become one text, e.g. 12 and 5 give "12.5", and it is printed as text rather
  // than as a number.
  snprintf(value, sizeof value, "%u.%u", whole, tenths);
  printf("  <td id=bn12l><input type=text name=\"p%.3u\" size=%u maxlength=%u value=\"", field, size, size);
  Put_Field_Text(field, value, sizeof value, label);
  printf("\"> <b>%s</b> <small>[%s: %s]</small>", unit, Get_Text(TEXT_RANGE_LABEL), range);
  Put_Refusal_Note(field);
  fputs("</td>\r\n </tr>\r\n", stdout);
}

void Put_Combination_Row(unsigned u, unsigned item, const char* leading) {
  printf(" <tr height=50 style=\"background-color:#cccccc\">\r\n  <td></td>\r\n  <td colspan=2 id=bb12l>%s", leading);
  // An item without a link number (no door output) has no combination page.
  if (item < CONFIG_OUTPUTS) {
    // Links page 49 with the unit and item 1-based, plus the user slot and session, making the
    // 18-digit query. For example, unit 0, item 2, slot 3 and session 7 give 49010303 followed by
    // 0000000007.
    printf(" <input type=button name=\"combi\" value=\"%s\" title=\"%s\""
           " onclick=\"location.href='nrvget.cgi?49%.2u%.2u%.2u%.10u'\">",
           Get_Text(1182), Get_Text(215), u + 1, item + 1, static_cast<unsigned>(request_user_slot), request_session);
  }
  fputs("</td>\r\n </tr>\r\n", stdout);
}

// id indexes number_fields directly, so the NumberFieldId values must follow that table's order.
void Put_Number_Field(NumberFieldId id, int32_t value) {
  const NumberField& f = number_fields[id];
  Put_Number_Row(f.label ? f.label : Get_Text(f.label_text), f.field, value, f.size, f.unit, f.range);
}

void Put_Type_Row(unsigned u, unsigned s) {
  Put_Info_Row(Get_Text(TEXT_TYPE_LABEL), Get_Text(TEXT_TYPE_NAMES + static_cast<int>(Config_Slot_Type(u, s))));
}

void Put_Value_Row(unsigned u, unsigned s, int32_t value, const char* unit_text) {
  // The status picks both the status text (240 + status) and the row's colour.
  unsigned status = cgi_image.unit_status[u].message_status[s];
  char text[160];
  snprintf(text, sizeof text, "%d %s [%s]", static_cast<int>(value), unit_text,
           Get_Text(TEXT_STATUS_NAMES + static_cast<int>(status)));
  Put_State_Row(Get_Text(30), Config_Status_Colour(status), text);
}

void Put_Battery_Row(unsigned u, unsigned s) {
  // A bus state above 6 counts as OK in green; anything else shows "Low" in colour index 5.
  bool ok = cgi_image.unit_status[u].sensor_bus_state[s] > 6;
  Put_State_Row(Get_Text(32), Page_Colour(ok ? COLOUR_GREEN : 5), ok ? "OK" : "Low");
}

void Put_Name_Row(unsigned u, unsigned s) {
  Put_Text_Row(Get_Text(TEXT_NAME_LABEL), 22, cgi_image.unit_config[u].message_text[s], CONFIG_TEXT_SIZE - 1,
               CONFIG_TEXT_SIZE - 1, "");
}

// The rows mask picks the parts: delay, the three two-way choices, report targets (field 29),
// schedule bits (field 30), then the short texts, always in that order.
void Put_Message_Block(unsigned u, unsigned s, uint8_t rows) {
  const UnitConfig& c = cgi_image.unit_config[u];
  if (rows & MSG_DELAY) Put_Number_Field(FIELD_DELAY, c.delay[s]);
  for (const ChoiceRow& r : choice_rows) {
    if (rows & r.rows) {
      Print_Radio_Row("#cccccc", Get_Text(r.label_text), r.field, (c.*r.bytes)[s], Get_Text(r.text0),
                      Get_Text(r.text1));
    }
  }
  if (rows & MSG_TARGETS) {
    const uint8_t* t = c.report_flag[s];
    Print_Checkbox_Row(t[0], t[1], t[2], t[3], 29);
  }
  if (rows & MSG_SCHEDULE) Print_Checkbox_Row_Bits(c.schedule_mask[s]);
  for (const ShortTextRow& r : short_text_rows) {
    if (rows & r.rows) Put_Text_Row(Get_Text(r.label_text), r.field, (c.*r.texts)[s], SHORT_TEXT_SHOWN, SHORT_TEXT_SHOWN, Get_Text(50));
  }
}

// The hysteresis row comes first, then the offset in field 3005. Only temperature slots convert
// their stored quarter degrees to display degrees; other types show the offset as stored, with a
// range fixed by type.
void Put_Offset_Rows(unsigned u, unsigned s, const char* unit_text) {
  int64_t offset = cgi_image.unit_config[u].offset[s];
  char range[96];
  const char* unit = unit_text;
  switch (Config_Slot_Type(u, s)) {
    case SENSOR_TYPE_TEMPERATURE:
    case SENSOR_TYPE_WL_TEMPERATURE_D:
    case SENSOR_TYPE_WL_TEMPERATURE_E:
      unit = Temperature_Unit_Text();
      // Fahrenheit shows -9...9 because a 5-degree Celsius difference is 9 Fahrenheit degrees.
      snprintf(range, sizeof range, Fahrenheit_Set() ? "-9...9%s" : "-5...5%s", unit);
      offset = Quarter_Offset_To_Display(static_cast<int32_t>(offset));
      break;
    case SENSOR_TYPE_HUMIDITY:
    case SENSOR_TYPE_WL_HUMIDITY:
      unit = "% rH";
      snprintf(range, sizeof range, "-20...20%% rH");
      break;
    case SENSOR_TYPE_VOLTAGE:
      unit = "V";
      snprintf(range, sizeof range, "-20...20V");
      break;
    default:
      snprintf(range, sizeof range, "-10...10%s", unit_text);
      break;
  }
  Put_Number_Field(FIELD_HYSTERESIS, cgi_image.unit_config[u].hysteresis[s]);
  Put_Number_Row(Get_Text(1270), 3005, static_cast<int32_t>(offset), 3, unit, range);
}
