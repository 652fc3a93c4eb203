// The row printers of one item of the unit page: measured values with their
// limits, scaled and raw inputs, state sensors, outputs, the cooling devices
// of a wireless unit, and an unused slot. A unit or slot out of range shows
// as unused, so no printer reads past a record.
#include <cstdio>
#include <initializer_list>

#include "common/ext_unit_data.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_table.h"
#include "common/xml_text.h"
#include "web/common/cgi_display.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"
#include "web/common/status_colours.h"
#include "web/config/config_html.h"
#include "web/config/config_parts.h"
#include "web/config/config_rows.h"
#include "web/config/config_state.h"
#include "web/config/device_row_kinds.h"

namespace {

// The row count that every printer here passes to Print_Unused_Rows, except the cooling-device
// printer, which passes 14.
constexpr unsigned UNUSED_ROWS = 12;

bool Item_Ok(unsigned u, unsigned s) { return Config_Unit_Ok(u) && Config_Slot_Ok(s); }

// Converts a raw sensor value or limit of slot s to display units through Sensor_Value_To_Display.
int32_t Display(unsigned u, unsigned s, int32_t value) { return Sensor_Value_To_Display(value, u, s); }

// The slot's message status picks both the colour and the text, which is text 240 plus the status.
void Put_Status_Row(unsigned u, unsigned s) {
  unsigned status = cgi_image.unit_status[u].message_status[s];
  Put_State_Row(Get_Text(30), Config_Status_Colour(status), Get_Text(240 + static_cast<int>(status)));
}

// Digits of the larger end of a scaled input's range, plus one for the sign.
unsigned Scale_Width(int64_t a, int64_t b) {
  // The width starts at 2, and a zero end adds nothing. With ends -50 and 1200, 1200 has four
  // digits and gives 5 while -50 gives only 3, so the width is 5.
  unsigned w = 2;
  for (int64_t x : {a, b}) {
    if (x == 0) continue;
    unsigned digits = 0;
    for (int64_t v = x < 0 ? -x : x; v > 0; v /= 10) digits++;
    if (digits + 1 > w) w = digits + 1;
  }
  return w;
}

// The rows of each state mode between the type row and the trailer.
enum Trailer : uint8_t { TRAILER_BLANK, TRAILER_FAULTS_LIQUID, TRAILER_FAULTS_COOLING };

struct StateMode {
  bool bit_row;        // the six bit states instead of the status
  // Adds the battery row after the state row.
  bool battery;
  uint8_t message_rows;  // 0: seven blank rows instead
  Trailer trailer;
  uint8_t blank_rows;  // of a blank trailer
};

// Indexed by the mode of Print_State_Rows, 0 to 8; any mode of 9 or more takes other_mode.
const StateMode state_modes[] = {
    {false, false, 0, TRAILER_BLANK, 4},                        // 0 inputs shown only
    {false, false, MSG_BLOCK_DELAY, TRAILER_BLANK, 3},          // 1 digital inputs
    {true, false, MSG_BLOCK, TRAILER_BLANK, 4},                 // 2 bit-state sensor
    {false, false, MSG_BLOCK, TRAILER_FAULTS_LIQUID, 0},        // 3 liquid-cooling faults
    {false, false, MSG_TARGETS_TEXTS, TRAILER_BLANK, 7},        // 4 power switches
    {false, false, MSG_BLOCK, TRAILER_FAULTS_COOLING, 0},       // 5 cooling-unit faults
    {false, true, MSG_BLOCK_DELAY, TRAILER_BLANK, 3},           // 6 wireless digital sensors
    {false, true, 0, TRAILER_BLANK, 4},                         // 7 wireless sensor 111
    {false, false, MSG_BLOCK, TRAILER_BLANK, 4},                // 8 power module states
};
const StateMode other_mode = {false, false, MSG_BLOCK, TRAILER_BLANK, 3};

// Fault rows: which bits, the sensor type shown as warnings, and the text bases.
struct FaultList {
  // Only bits 0 to bits-1 of the value are listed.
  unsigned bits;
  unsigned warning_type;
  int warning_text;
  int alarm_text;
};
const FaultList liquid_faults = {15, 29, 130, 146};
const FaultList cooling_faults = {16, 24, 162, 178};

void Put_Fault_Rows(unsigned u, unsigned s, uint32_t v, const FaultList& f) {
  // If the slot's type is the list's warning type, its faults show as orange warnings with the
  // warning texts; any other type shows them as red alarms.
  bool warning = Config_Slot_Type(u, s) == f.warning_type;
  unsigned listed = 0;
  Put_Blank_Rows(1);
  // Prints one row per set bit, using text base plus bit number. For example, v 0b101 lists bits 0
  // and 2, and then one blank row brings the list to three rows.
  for (unsigned k = 0; k < f.bits; k++) {
    if (!((v >> k) & 1)) continue;
    printf(" <tr height=25 style=\"background-color:%s\">\r\n  <td colspan=3 id=bb12c>%s</td>\r\n </tr>\r\n",
           warning ? "#ff9900" : "#ff0000", Get_Text((warning ? f.warning_text : f.alarm_text) + static_cast<int>(k)));
    listed++;
  }
  // A list of three or more set bits gets no padding.
  if (listed < 3) Put_Blank_Rows(3 - listed);
}

void Put_Bit_Row(uint32_t v) {
  printf(" <tr height=25 style=\"background-color:#cccccc\">\r\n  <td></td>\r\n  <td id=bb12l>%s</td>\r\n  <td id=bb12l>",
         Get_Text(212));
  for (unsigned c = 0; c < 6; c++) {
    // Bit 8+c says whether state c is in use: if it is clear the state shows grey; otherwise a set
    // bit c shows red and a clear one green. With v 0x0301, state 1 is red, state 2 green and
    // states 3 to 6 grey.
    const char* colour = !((v >> (8 + c)) & 1) ? "#999999" : ((v >> c) & 1) ? TEXT_RED : TEXT_GREEN;
    printf("<span style=\"color:%s\">%u</span> ", colour, c + 1);
  }
  fputs("</td>\r\n </tr>\r\n", stdout);
}

}  // namespace

void Print_Analog_Rows(unsigned u, unsigned s, unsigned kind, unsigned low_label, int delay, const char* unit_text,
                       const char* range_text) {
  if (!Item_Ok(u, s)) return Print_Unused_Rows(u, s, UNUSED_ROWS);
  const UnitConfig& c = cgi_image.unit_config[u];
  Put_Hidden_Field(21, current_item);
  Put_Type_Row(u, s);
  Put_Value_Row(u, s, Display(u, s, cgi_image.unit_status[u].sensor_value[s]), unit_text);
  // Kind 6 adds a battery row.
  if (kind == 6) Put_Battery_Row(u, s);
  Put_Name_Row(u, s);
  // The information view replaces the limit rows with offset rows and nine blank rows.
  if (Config_Info_View()) {
    Put_Offset_Rows(u, s, unit_text);
    Put_Blank_Rows(9);
    return;
  }
  // Fan threshold slots take each field's own range text instead of range_text.
  const bool fan = Fan_Threshold_Slot(u, s);
  Put_Number_Row(Get_Text(34), 23, Display(u, s, c.high_limit[s]), 3, unit_text,
                 fan ? Fan_Threshold_Range_Text(23) : range_text);
  Put_Number_Row(Get_Text(36 + (low_label ? 1 : 0)), 24, Display(u, s, c.warning_limit[s]), 3, unit_text,
                 fan ? Fan_Threshold_Range_Text(24) : range_text);
  // With delay set, field 25 holds a time in seconds, so it is not passed through Display.
  if (delay) {
    Put_Number_Row(Get_Text(41), 25, c.low_limit[s], 3, "s", "0...120s");
  } else {
    Put_Number_Row(Get_Text(35), 25, Display(u, s, c.low_limit[s]), 3, unit_text,
                   fan ? Fan_Threshold_Range_Text(25) : range_text);
  }
  Put_Message_Block(u, s, MSG_BLOCK_DELAY);
}

void Print_Scaled_Rows(unsigned u, unsigned s) {
  if (!Item_Ok(u, s)) return Print_Unused_Rows(u, s, UNUSED_ROWS);
  const UnitConfig& c = cgi_image.unit_config[u];
  const int64_t a = c.scale_low[s], b = c.scale_high[s];
  // lo and hi put the scale ends in order, and d is a tenth of the span, which makes the offset
  // range plus or minus d; a scale of 0 to 500 gives -50...50.
  const int64_t lo = a < b ? a : b, hi = a < b ? b : a, d = (hi - lo) / 10;
  // Leaves room for the unit text even if every character escapes to six.
  char unit[6 * sizeof c.unit_text[0] + 1];
  Xml_Escape(unit, sizeof unit, c.unit_text[s], sizeof c.unit_text[0]);
  char range[96], offset_range[48];
  snprintf(range, sizeof range, "%lld...%lld %s", static_cast<long long>(lo), static_cast<long long>(hi), unit);
  snprintf(offset_range, sizeof offset_range, "-%lld...%lld", static_cast<long long>(d), static_cast<long long>(d));
  // The limit rows use width w and the offset row one less.
  const unsigned w = Scale_Width(a, b);

  Put_Hidden_Field(21, current_item);
  Put_Type_Row(u, s);
  Put_Value_Row(u, s, cgi_image.unit_status[u].sensor_value[s], unit);
  Put_Name_Row(u, s);
  if (Config_Info_View()) {
    // In the information view the unit text, scale ends, hysteresis and offset are edited instead
    // of the limits.
    Put_Text_Row(Get_Text(120), 3000, c.unit_text[s], sizeof c.unit_text[0], 4, "");
    Put_Number_Field(FIELD_SCALE_LOW, c.scale_low[s]);
    Put_Number_Field(FIELD_SCALE_HIGH, c.scale_high[s]);
    Put_Number_Field(FIELD_HYSTERESIS, c.hysteresis[s]);
    Put_Number_Row(Get_Text(1270), 3005, c.offset[s], w - 1, unit, offset_range);
    Put_Blank_Rows(6);
    return;
  }
  // Scaled limits are shown as stored, with no Display conversion.
  Put_Number_Row(Get_Text(34), 23, c.high_limit[s], w, unit, range);
  Put_Number_Row(Get_Text(36), 24, c.warning_limit[s], w, unit, range);
  Put_Number_Row(Get_Text(35), 25, c.low_limit[s], w, unit, range);
  Put_Message_Block(u, s, MSG_BLOCK_DELAY);
}

void Print_Raw_Rows(unsigned u, unsigned s, unsigned low_label, const char* unit_text, const char* range_text) {
  if (!Item_Ok(u, s)) return Print_Unused_Rows(u, s, UNUSED_ROWS);
  const UnitConfig& c = cgi_image.unit_config[u];
  Put_Hidden_Field(21, current_item);
  Put_Type_Row(u, s);
  Put_Value_Row(u, s, Display(u, s, cgi_image.unit_status[u].sensor_value[s]), unit_text);
  // Unlike the analog rows, raw inputs show the battery row whatever their kind.
  Put_Battery_Row(u, s);
  Put_Name_Row(u, s);
  Put_Number_Row(Get_Text(34), 23, Display(u, s, c.high_limit[s]), 4, unit_text, range_text);
  Put_Number_Row(Get_Text(36 + (low_label ? 1 : 0)), 24, Display(u, s, c.warning_limit[s]), 4, unit_text, range_text);
  Put_Number_Row(Get_Text(35), 25, Display(u, s, c.low_limit[s]), 4, unit_text, range_text);
  Put_Message_Block(u, s, MSG_BLOCK_DELAY);
}

void Print_State_Rows(unsigned u, unsigned s, unsigned mode) {
  if (!Item_Ok(u, s)) return Print_Unused_Rows(u, s, UNUSED_ROWS);
  const StateMode& m = mode < sizeof state_modes / sizeof state_modes[0] ? state_modes[mode] : other_mode;
  // The sensor value read as bits, for the bit row and the fault lists.
  const uint32_t v = static_cast<uint32_t>(cgi_image.unit_status[u].sensor_value[s]);
  Put_Hidden_Field(21, current_item);
  Put_Type_Row(u, s);
  if (m.bit_row) {
    Put_Bit_Row(v);
  } else {
    Put_Status_Row(u, s);
  }
  if (m.battery) {
    if (Config_Slot_Type(u, s) == 110) {
      Put_State_Row(Get_Text(32), "#000000", "--");  // mains powered: no battery
    } else {
      Put_Battery_Row(u, s);
    }
  }
  Put_Name_Row(u, s);
  if (m.message_rows) {
    Put_Message_Block(u, s, m.message_rows);
  } else {
    Put_Blank_Rows(7);
  }
  // Fault modes end with their fault rows; every other mode ends with its fixed number of blank
  // rows.
  switch (m.trailer) {
    case TRAILER_FAULTS_LIQUID: Put_Fault_Rows(u, s, v, liquid_faults); break;
    case TRAILER_FAULTS_COOLING: Put_Fault_Rows(u, s, v, cooling_faults); break;
    case TRAILER_BLANK: Put_Blank_Rows(m.blank_rows); break;
  }
}

void Print_Output_Rows(unsigned u, unsigned s, int switch_flag, int fresh) {
  // The output is the page's current item, which must be a valid item, just as s must be a valid
  // slot.
  const unsigned i = current_item;
  if (!Item_Ok(u, s) || !Config_Item_Ok(i)) return Print_Unused_Rows(u, s, UNUSED_ROWS);
  const UnitConfig& c = cgi_image.unit_config[u];
  const UnitStatus& st = cgi_image.unit_status[u];
  Put_Hidden_Field(21, i);
  // Only on a fresh page is the switch state taken from the status, from its low byte; otherwise
  // the posted state is shown again.
  if (fresh) posted_switch_state = static_cast<uint8_t>(st.output_value[i] & 0xFF);
  Put_Info_Row(Get_Text(1025), Get_Text(500 + st.output_type[i]));
  // The state text follows bit 0 of posted_switch_state, while the colour comes from the slot's
  // message status.
  Put_State_Row(Get_Text(31), Config_Status_Colour(st.message_status[s]), Get_Text(1043 + (posted_switch_state & 1)));
  Put_Name_Row(u, s);
  // Only switching outputs get the time field.
  if (switch_flag) Put_Number_Field(FIELD_OUTPUT_TIME, c.output_time[i]);
  Print_Select_Row(Get_Text(1014), 33, 3, static_cast<unsigned>(c.output_mode[i] & 0xFF), 53);
  Put_Message_Block(u, s, MSG_TARGETS | MSG_TEXT_A | MSG_TEXT_B);
  Put_Combination_Row(u, i, "");
  // Other outputs end with four blank rows; switching ones end with three blank rows and the
  // switch row.
  if (!switch_flag) return Put_Blank_Rows(4);
  Put_Blank_Rows(3);
  if (device_rows::May_Operate(u)) {
    // This hidden field carries bit 0 of the state the page showed, alongside the radio row on
    // field 34.
    Put_Hidden_Field(FIELD_SHOWN_SWITCH, posted_switch_state & 1u);
    Print_Radio_Row("#ccccff", Get_Text(56), 34, posted_switch_state, Get_Text(1043), Get_Text(1044));
  } else {
    // The state goes back unchanged, so a post of the other fields switches nothing.
    fputs(" <tr height=25 style=\"background-color:#cccccc\">\r\n  <td colspan=3>", stdout);
    Put_Hidden_Field(34, posted_switch_state);
    fputs("  </td>\r\n </tr>\r\n", stdout);
  }
}

void Print_Cooling_Device_Rows(unsigned u, unsigned s) {
  // The device's settings lie in the 32-slot records of the wireless unit.
  if (!Config_Unit_Ok(u) || !Wireless_32_Sensor_Ok(s)) return Print_Unused_Rows(u, s, 14);
  ExtUnitData& ext = shared_segment->ext_unit_data[u];
  Put_Hidden_Field(21, current_item);
  char name[6 * (CONFIG_TEXT_SIZE - 1) + 1];
  Xml_Escape(name, sizeof name, cgi_image.unit_config[u].message_text[s], CONFIG_TEXT_SIZE - 1);
  Put_Info_Row(Get_Text(1035), name);
  // While ext_request is 2, the page shows only nineteen three-way radio rows, fields 2330 to
  // 2348, set from the slot's two-bit values, and no name row.
  if (Shm_Get_Int(&ext.ext_request) == 2) {
    for (unsigned k = 0; k < 19; k++) {
      char label[64];
      snprintf(label, sizeof label, "%s %02u", Get_Text(82), k + 1);
      Print_Radio_Row_3("#cccccc", label, 2330 + k, Shm_Get_Byte(&ext.two_bit[s][k]), "0", "1", "2");
    }
    return;
  }
  // Otherwise the page shows the name row and four register fields, read from shared_segment when
  // the page is printed.
  Put_Name_Row(u, s);
  Put_Number_Field(FIELD_DEVICE_ST, Shm_Get_Int(&ext.reg20[s]));
  Put_Number_Field(FIELD_DEVICE_FI, Shm_Get_Int(&ext.reg21[s]));
  Put_Number_Field(FIELD_DEVICE_H1, Shm_Get_Int(&ext.reg22[s]));
  Put_Number_Field(FIELD_DEVICE_H2, Shm_Get_Int(&ext.reg23[s]));
  Put_Message_Block(u, s, MSG_BLOCK_DELAY);
}

// Ignores the unit and slot: prints one info row with text 301, then count blank rows.
void Print_Unused_Rows(unsigned, unsigned, unsigned count) {
  Put_Info_Row(Get_Text(1025), Get_Text(301));
  Put_Blank_Rows(count);
}
