// Rows of cooling units (a master and up to nine slave devices, four slots
// each) and liquid-cooling units on the unit page: the device header and
// list, a device's set points, and the liquid-cooling set-point,
// information and control rows. The set points are the unit's own (status
// items), sent back as set requests.
#include <cstdio>
#include <cstdlib>

#include "common/client_slot.h"
#include "common/unit_status.h"
#include "common/temperature.h"
#include "common/text_table.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/status_colours.h"
#include "web/common/web_rights.h"
#include "web/config/config_html.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"
#include "web/config/config_rows.h"
#include "web/config/device_row_kinds.h"
#include "web/config/unit_bodies.h"

using namespace device_rows;

namespace {

// Each cooling device occupies four consecutive status slots, with device d starting at slot 4*d.
// Device_Count and Device_State both rely on this stride.
constexpr unsigned DEVICE_SLOTS = 4;

// Counts whole devices in the unit's slots and caps the result at COOLING_DEVICES_MAX, so callers
// can size arrays by that maximum. For example, 10 slots give 10/4 = 2 devices, and the two
// leftover slots are dropped.
unsigned Device_Count(unsigned u) {
  unsigned count = cgi_image.unit_status[u].sensor_count / DEVICE_SLOTS;
  return count < COOLING_DEVICES_MAX ? count : COOLING_DEVICES_MAX;
}

// A device is in alarm when one of its first three slots is, else warns when one warns.
uint8_t Device_State(unsigned u, unsigned device) {
  uint8_t state = MSG_STATUS_OK;
  // Reads slots 4d to 4d+2, so the fourth slot of a device is never consulted. For device 2 these
  // are slots 8, 9 and 10.
  for (unsigned s = DEVICE_SLOTS * device; s < DEVICE_SLOTS * device + 3; ++s) {
    uint8_t m = cgi_image.unit_status[u].message_status[s];
    // A warning is taken only while the state is still OK, so a later warning never lowers an
    // alarm. For example, slots warning, alarm, OK give alarm.
    if (m == MSG_STATUS_ALARM || m == MSG_STATUS_LOW || m == MSG_STATUS_HIGH) {
      state = MSG_STATUS_ALARM;
    } else if (m == MSG_STATUS_WARNING && state == MSG_STATUS_OK) {
      state = MSG_STATUS_WARNING;
    }
  }
  return state;
}

// Gives the page-palette colour of a status, used for the entries of the device option list.
const char* State_Colour(uint8_t state) { return Page_Colour(Status_Colour_Index(state)); }

// The colour of a state on the black device row: the darkened colours of
// the page backgrounds would vanish there, so the light ones; black becomes
// white, and blue a lighter blue (#0000ff stands only 2.4:1 on black).
const char* Dark_Row_Colour(uint8_t state) {
  switch (Status_Colour_Index(state)) {
    case COLOUR_RED: return "#ff0000";
    case COLOUR_GREEN: return "#009900";
    case COLOUR_BLUE: return "#6699ff";
    case COLOUR_ORANGE: return "#ff9900";
    default: return "#ffffff";
  }
}

// Returns the HTML unit text of the display scale chosen in the general settings, as passed to the
// number rows.
const char* Degree_Unit() { return Fahrenheit_Set() ? "&deg;F" : "&deg;C"; }

// Converts a raw quarter-degree reading to the display scale according to general_settings.
int32_t Degrees(int32_t quarter) { return Quarter_Deg_To_Display(quarter, cgi_image.general_settings); }

// "%.2u" of a temperature with a sign in front of a negative one.
void Format_Degrees(char* text, unsigned n, int32_t degrees) {
  // The magnitude is widened to long long before llabs, so INT32_MIN has a positive counterpart.
  // The precision pads to two digits: -5 prints as -05&deg;C and 123 as 123&deg;C.
  long long magnitude = llabs(static_cast<long long>(degrees));
  snprintf(text, n, "%s%.2llu&deg;%c", degrees < 0 ? "-" : "", static_cast<unsigned long long>(magnitude),
           Fahrenheit_Set() ? 'F' : 'C');
}

// Value reads the unit's measured sensor values and Item its output values; both are indexed by
// raw position in the unit record.
int32_t Value(unsigned u, unsigned k) { return cgi_image.unit_status[u].sensor_value[k]; }
int32_t Item(unsigned u, unsigned k) { return cgi_image.unit_status[u].output_value[k]; }

// Fan-module temperatures above 240 are out of range and shown as 396 (99 degrees).
int32_t Fan_Temperature(int32_t quarter) { return quarter > 240 ? 396 : quarter; }

void Device_Name(char* text, unsigned n, unsigned d) {
  if (d == 0) {
    snprintf(text, n, "Master");
  } else {
    // Slave numbers are the device index, so device 3 is Slave 3; %.1u still prints every digit.
    snprintf(text, n, "Slave %.1u", d);
  }
}

// Bit 7 of sensor value 27 marks a control module. The liquid-cooling rows print only blank rows
// without it, and the lower bits of the same value flag the fan modules.
bool Control_Module(unsigned u) { return (Value(u, 27) >> 7) & 1; }

}  // namespace

void Print_Device_List(unsigned u, unsigned count, const uint8_t* device_states) {
  if (!Config_Unit_Ok(u)) return;
  if (count > COOLING_DEVICES_MAX) count = COOLING_DEVICES_MAX;
  // The option marked selected comes from this client's set request (device_select), so the list
  // reopens on the last chosen device.
  unsigned selected = cgi_image.set_requests[u][SLOT_CGI].device_select;
  printf(" <tr height=25 style=\"background-color:#000000\">\r\n  <td></td>\r\n  <td id=bb12l><font color=\"#ffffff\">"
         "%s</font></td>\r\n  <td id=bn12l><select name=\"p110\" size=1>\r\n",
         Get_Text(102));
  // The d == 0 term makes the list print at least the Master entry even when count is 0. That lone
  // entry then takes the OK colour, since it has no state.
  for (unsigned d = 0; d < count || d == 0; ++d) {
    char name[20];  // "Slave " and any unsigned
    Device_Name(name, sizeof name, d);
    printf("      <option %s value=\"%u\" style=\"color:%s\"> %s\r\n", d == selected ? "selected" : "", d,
           State_Colour(d < count ? device_states[d] : uint8_t{MSG_STATUS_OK}), name);
  }
  fputs("  </select></td>\r\n </tr>\r\n", stdout);
}

// Returns 1 when it printed the selectable list (bit 0x40 of b set) and 0 for the plain header
// row. The states are computed first because both forms colour entries by them.
int Print_Device_Header(unsigned u, unsigned b) {
  if (!Config_Unit_Ok(u)) return 0;
  unsigned count = Device_Count(u);
  uint8_t states[COOLING_DEVICES_MAX];
  for (unsigned d = 0; d < count; ++d) states[d] = Device_State(u, d);
  if (b & 0x40) {
    Print_Device_List(u, count, states);
    return 1;
  }
  // If Cooling_Device names a device at or beyond count, it is still named but coloured as OK.
  unsigned d = Cooling_Device(u);
  const char* colour = Dark_Row_Colour(d < count ? states[d] : uint8_t{MSG_STATUS_OK});
  char name[20];  // "Slave " and any unsigned
  Device_Name(name, sizeof name, d);
  printf(" <tr height=25 style=\"background-color:#000000\">\r\n  <td></td>\r\n  <td id=bb12l><font color=\"#ffffff\">"
         "%s</font></td>\r\n  <td id=bn12l>",
         Get_Text(102));
  // With one device or none there is nothing to switch to, so the name is plain text. Otherwise it
  // links to page 47 for this unit, with the low two bits of b plus 65. For example, u=0, b=6
  // gives 470167 followed by the user slot and the session.
  if (count <= 1) {
    printf("<font color=\"%s\">%s</font>", colour, name);
  } else {
    printf("<a href=\"nrvget.cgi?47%.2u%.2u%.2u%.10u\"><font color=\"%s\">%s</font></a>", u + 1, (b & 3) + 65,
           static_cast<unsigned>(request_user_slot), request_session, colour, name);
  }
  fputs("</td>\r\n </tr>\r\n", stdout);
  return 0;
}

void Print_Cooling_Setpoint_Rows(unsigned u, unsigned s) {
  // An invalid unit or slot prints 12 unused rows instead.
  if (!Config_Unit_Ok(u) || !Config_Slot_Ok(s)) return Print_Unused_Rows(u, s, 12);
  const UnitConfig& config = cgi_image.unit_config[u];
  // Each device owns two output items at 2*device and 2*device+1, so Slave 2 uses items 4 and 5.
  // Hidden field 21 carries k so the post is applied to the same pair.
  unsigned k = Cooling_Device(u) * 2;
  bool f = Fahrenheit_Set();
  Put_Hidden_Field(21, k);
  Type_Row(u, s);
  char value[96];
  // The slot value is shown as a temperature difference in K, with the status word in brackets.
  snprintf(value, sizeof value, "%d %s [%s]", Quarter_Delta_To_Display(Value(u, s)), "K", Slot_Word(u, s));
  State_Row(Get_Text(30), Slot_Colour(u, s), value);
  Name_Row(u, s);
  Line_Rows(25);
  Text_Row(111, Get_Text(82), config.output_name[k], 20, 20, 20);
  // The set point on field 112 is an absolute temperature, so it goes through Degrees. The value
  // on field 114 is a difference, so it uses Quarter_Delta_To_Display.
  Number_Row(112, Get_Text(521), Degrees(Item(u, k)), 3, 3, Degree_Unit(), f ? "68...131&deg;F" : "20...55&deg;C");
  Text_Row(113, Get_Text(82), config.output_name[k + 1], 20, 20, 20);
  Number_Row(114, Get_Text(522), Quarter_Delta_To_Display(Item(u, k + 1)), 2, 2, Degree_Unit(),
             f ? "5...27&deg;F" : "3...15&deg;C");
  Blank_Rows(2);
}

void Print_Liquid_Cooling_Setpoint_Rows(unsigned u, unsigned s) {
  if (!Config_Unit_Ok(u) || !Config_Slot_Ok(s)) return Print_Unused_Rows(u, s, 12);
  bool f = Fahrenheit_Set();
  Type_Row(u, s);
  char value[96];
  // Here the slot value is printed raw in W, unlike the K reading of the cooling set point.
  snprintf(value, sizeof value, "%d W [%s]", Value(u, s), Slot_Word(u, s));
  State_Row(Get_Text(30), Slot_Colour(u, s), value);
  Name_Row(u, s);
  Line_Rows(8);
  // Item 0 is an absolute temperature (field 80), while items 1 and 2 are differences that share
  // one range (fields 81 and 82).
  Number_Row(80, Get_Text(514), Degrees(Item(u, 0)), 3, 3, Degree_Unit(), f ? "50...131&deg;F" : "10...55&deg;C");
  const char* difference_range = f ? "3...18&deg;F" : "2...10&deg;C";
  Number_Row(81, Get_Text(516), Quarter_Delta_To_Display(Item(u, 1)), 2, 2, Degree_Unit(), difference_range);
  Number_Row(82, Get_Text(515), Quarter_Delta_To_Display(Item(u, 2)), 2, 2, Degree_Unit(), difference_range);
  Blank_Rows(1, 7);
  // Without a control module, six blank rows replace the six rows below: the radio row, two detail
  // rows or their blanks, the combination row and two blanks.
  if (!Control_Module(u)) return Blank_Rows(6);
  // Item 3 packs the mode, and x < 256 is passed as the value of field 83. Below 256, bits 0-6
  // feed field 84 and bit 7 feeds field 85; for example, 0x85 gives 84 = 5 and 85 = 1.
  uint16_t x = static_cast<uint16_t>(Item(u, 3));
  Print_Radio_Row("#cccccc", Get_Text(67), 83, x < 256, Get_Text(47), Get_Text(48));
  if (x < 256) {
    Print_Radio_Row_5("#cccccc", Get_Text(68), 84, x & 0x7f);
    Print_Radio_Row("#cccccc", Get_Text(69), 85, (x >> 7) & 1, Get_Text(64), Get_Text(63));
  } else {
    Blank_Rows(2);
  }
  // The combination button takes slot s as its item and has no text before it.
  Combination_Row(u, s, "");
  Blank_Rows(2);
}

void Print_Liquid_Cooling_Info_Rows(unsigned u) {
  if (!Config_Unit_Ok(u)) return;
  // Without a control module, 13 blank rows stand in for the information block.
  if (!Control_Module(u)) return Blank_Rows(13);
  char text[160];
  Blank_Rows(1, 8);
  // Level 0 shows text 83. Levels 1 to 4 show as they are, while negatives and values above 4 both
  // show 4; for example, 7 shows 4.
  int32_t level = Value(u, 25);
  if (level == 0) {
    snprintf(text, sizeof text, "%s", Get_Text(83));
  } else {
    snprintf(text, sizeof text, "%.1u", static_cast<unsigned>(level > 4 || level < 0 ? 4 : level));
  }
  State_Row(Get_Text(68), TEXT_BLUE, text);
  // Bit 0 of value 26 picks between texts 63 and 64.
  State_Row(Get_Text(69), TEXT_BLUE, Get_Text(63 + (Value(u, 26) & 1)));
  Line_Rows(8);
  // Fan module i is present when bit i of value 27 is set. Its temperatures sit at values 12+2i
  // and 13+2i and its speeds at 4+2i and 5+2i, so module 2 (i=1) reads 14, 15, 6 and 7. A missing
  // fourth module leaves a blank row, while the first three show text 1062.
  for (unsigned i = 0; i < 4; ++i) {
    char label[16];
    snprintf(label, sizeof label, "Fanmodule %.1u", i + 1);
    if ((Value(u, 27) >> i) & 1) {
      char t1[24], t2[24];
      Format_Degrees(t1, sizeof t1, Degrees(Fan_Temperature(Value(u, 12 + 2 * i))));
      Format_Degrees(t2, sizeof t2, Degrees(Fan_Temperature(Value(u, 13 + 2 * i))));
      snprintf(text, sizeof text, "%s&nbsp;&nbsp;%s&nbsp;&nbsp;%u Rpm&nbsp;&nbsp;%u Rpm", t1, t2,
               static_cast<unsigned>(Value(u, 4 + 2 * i)), static_cast<unsigned>(Value(u, 5 + 2 * i)));
      State_Row(label, TEXT_BLUE, text);
    } else if (i == 3) {
      Blank_Rows(1);
    } else {
      State_Row(label, TEXT_BLUE, Get_Text(1062));
    }
  }
  Blank_Rows(1, 8);
  char t1[24], t2[24];
  Format_Degrees(t1, sizeof t1, Degrees(Value(u, 20)));
  Format_Degrees(t2, sizeof t2, Degrees(Value(u, 21)));
  snprintf(text, sizeof text, "%s&nbsp;&nbsp;%s", t1, t2);
  State_Row(Get_Text(71), TEXT_BLUE, text);
  Line_Rows(8);
  // Bit 4 of value 27 gates the flow row: it shows temperatures from values 22 and 23, the low
  // byte of value 24 as flow, and value 1 as power.
  if ((Value(u, 27) >> 4) & 1) {
    Format_Degrees(t1, sizeof t1, Degrees(Fan_Temperature(Value(u, 22))));
    Format_Degrees(t2, sizeof t2, Degrees(Fan_Temperature(Value(u, 23))));
    snprintf(text, sizeof text, "%s&nbsp;&nbsp;%s&nbsp;&nbsp;%u l/min --> %u W", t1, t2,
             static_cast<unsigned>(Value(u, 24) & 0xff), static_cast<unsigned>(Value(u, 1)));
    State_Row(Get_Text(72), TEXT_BLUE, text);
  } else {
    State_Row(Get_Text(72), TEXT_BLUE, Get_Text(1062));
  }
  // Only the administrator session sees value 33. Everyone else gets one more blank row, so both
  // branches print four rows.
  if (request_user_slot == SESSION_ADMIN) {
    snprintf(text, sizeof text, "%u %s", static_cast<unsigned>(Value(u, 33)), Get_Text(73));
    State_Row(Get_Text(74), TEXT_BLUE, text);
    Blank_Rows(3);
  } else {
    Blank_Rows(4);
  }
}

void Print_Liquid_Cooling_Control_Rows(unsigned u) {
  if (!Config_Unit_Ok(u)) return;
  // Without a control module, 12 blank rows replace the control block.
  if (!Control_Module(u)) return Blank_Rows(12);
  bool f = Fahrenheit_Set();
  Blank_Rows(1, 8);
  State_Row("", TEXT_BLUE, Get_Text(75));
  // Only the low byte of item 4 selects the radio choice of field 86.
  Print_Radio_Rows_4("#cccccc", Get_Text(76), 86, Item(u, 4) & 0xff);
  Line_Rows(8);
  Number_Row(88, Get_Text(77), Quarter_Delta_To_Display(Item(u, 6)), 2, 2, Degree_Unit(),
             f ? "0...36&deg;F" : "0...20&deg;C");
  Number_Row(89, Get_Text(78), Quarter_Delta_To_Display(Item(u, 7)), 2, 2, Degree_Unit(),
             f ? "5...72&deg;F" : "3...40&deg;C");
  Line_Rows(8);
  // Items 12 and 8 are shown raw, without any temperature conversion.
  Number_Row(90, Get_Text(79), Item(u, 12), 4, 4, " ", "1000...9999 Ws/kgK");
  Number_Row(91, Get_Text(80), Item(u, 8), 3, 3, "", Get_Text(81));
  Blank_Rows(1, 8);
  Blank_Rows(3);
}
