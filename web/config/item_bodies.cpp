// The two bodies that print their rows themselves: the door messages of an
// access unit (with the door's output, its access codes and the door
// command), and the information view of a wireless sensor.
#include <cstdio>

#include "common/bus_status.h"
#include "common/segment.h"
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
#include "web/config/unit_bodies.h"

namespace {

constexpr unsigned DOOR_ITEMS = 4;          // two messages of each of two doors
constexpr unsigned DOOR_OUTPUTS = 3;        // outputs searched per door
constexpr unsigned TEXT_DOOR_MESSAGES = 230;

bool Door_Output_Type(uint8_t type) {
  // These are the output types that count as driving a door lock.
  return type == 4 || type == 5 || type == 6 || type == 10 || type == 12 || type == 13;
}

// The first output of the item's door that drives a lock; NO_ITEM for none.
uint8_t Door_Output(unsigned u, unsigned b) {
  // Items come in pairs per door, so b/2 is the door and its outputs start at door*3. For example,
  // b=3 is door 1, which searches outputs 3, 4 and 5.
  const unsigned first = (b / 2) * DOOR_OUTPUTS;
  for (unsigned i = first; i < first + DOOR_OUTPUTS; i++) {
    if (Door_Output_Type(cgi_image.unit_status[u].output_type[i])) return static_cast<uint8_t>(i);
  }
  return NO_ITEM;
}

void Put_Door_Command_Row(unsigned u, unsigned i) {
  // An i not below CONFIG_OUTPUTS, such as NO_ITEM for a door without a lock output, leaves state
  // 0 and no radio checked.
  const unsigned state = i < CONFIG_OUTPUTS ? cgi_image.unit_status[u].output_flag[i] : 0;
  printf(" <tr height=25 style=\"background-color:#ccccff\">\r\n  <td></td>\r\n  <td id=bb12l>%s</td>\r\n  <td id=bn12l>\r\n",
         Get_Text(58));
  // Field p036 offers values 2, 3 and 4 with texts 60 to 62, and the one equal to the output's
  // current flag is checked.
  for (unsigned v = 2; v <= 4; v++) {
    bool checked = i < CONFIG_OUTPUTS && state == v;
    printf("    <input type=radio name=\"p036\" %s value=\"%u\"> %s\r\n", checked ? "checked" : "", v,
           Get_Text(60 + static_cast<int>(v) - 2));
  }
  fputs("  </td>\r\n </tr>\r\n", stdout);
}

bool Has_Code_Reader(unsigned u) {
  // A code reader in slot 6 or 7 enables the access-code button.
  return Config_Slot_Type(u, 6) == SENSOR_TYPE_CODE_READER || Config_Slot_Type(u, 7) == SENSOR_TYPE_CODE_READER;
}

void Put_Signal_Row(unsigned u, unsigned b) {
  const unsigned level = cgi_image.unit_status[u].sensor_bus_flag[b];
  // Levels above 11 are green, 8 to 11 orange and below 8 red. The percentage scales the low four
  // bits against 15; for example, level 12 shows 12*100/15 = 80 %.
  const char* colour = level > 11 ? TEXT_GREEN : level >= 8 ? TEXT_ORANGE : TEXT_RED;
  char text[16];
  snprintf(text, sizeof text, "%u %%", (level & 15) * 100 / 15);
  Put_State_Row(Get_Text(33), colour, text);
}

void Put_Radio_Figures(unsigned u, unsigned b, unsigned type) {
  const UnitValues& v = cgi_image.unit_values[u];
  char text[64];
  // The id is zero-padded to six digits and the version byte is split into nibbles, so 0x23 prints
  // V2.3.
  snprintf(text, sizeof text, "%.6u", static_cast<unsigned>(v.slot_id[b]));
  Put_Info_Row(Get_Text(103), text);
  snprintf(text, sizeof text, "V%u.%u", v.slot_version[b] >> 4, v.slot_version[b] & 15u);
  Put_Info_Row(Get_Text(104), text);
  snprintf(text, sizeof text, "%u", static_cast<unsigned>(v.slot_value[b]));
  Put_Info_Row(Get_Text(105), text);
  // Type 111 stops after the id, version and value rows, three rows fewer than other types.
  if (type == 111) return;
  snprintf(text, sizeof text, "%u s", v.slot_byte_c[b]);
  Put_Info_Row(Get_Text(106), text);
  // slot_byte_d counts tens of seconds, so 6 shows 60 s.
  snprintf(text, sizeof text, "%u s", v.slot_byte_d[b] * 10u);
  Put_Info_Row(Get_Text(107), text);
  int n = 0;
  // n accumulates the snprintf results so the ten detail bytes are appended one after another,
  // each followed by a space.
  for (unsigned k = 0; k < 10; k++) n += snprintf(text + n, sizeof text - n, "%u ", v.slot_detail[b][k]);
  Put_Info_Row(Get_Text(108), text);
}

}  // namespace

int Print_Access_Body(unsigned u, unsigned b) {
  // Only the four door items exist. Others print 14 unused rows and return 0, while every
  // door-item path returns 1.
  if (!Config_Unit_Ok(u) || b >= DOOR_ITEMS) {
    Print_Unused_Rows(u, b, 14);
    return 0;
  }
  const UnitConfig& c = cgi_image.unit_config[u];
  const uint8_t i = Door_Output(u, b);
  const bool door_output = i != NO_ITEM;
  // current_item and hidden field 21 take the door's output, or NO_ITEM, so the post applies to
  // that output.
  current_item = i;
  Put_Hidden_Field(21, current_item);
  const unsigned status = cgi_image.unit_status[u].message_status[b];
  // A switched-off message shows only its type (text 301) and 14 blank rows.
  if (status == MSG_STATUS_OFF) {
    Put_Info_Row(Get_Text(1025), Get_Text(301));
    Put_Blank_Rows(14);
    return 1;
  }
  Put_Info_Row(Get_Text(1025), Get_Text(TEXT_DOOR_MESSAGES + static_cast<int>(b)));
  // Odd items take label 66 and even ones take label 65.
  Put_State_Row(Get_Text(b % 2 ? 66 : 65), Config_Status_Colour(status), Get_Text(240 + static_cast<int>(status)));
  Put_Name_Row(u, b);
  // Without a lock output, the door time and switch rows each become one blank row, keeping the
  // later rows in place.
  if (door_output) {
    Put_Number_Field(FIELD_DOOR_TIME, c.output_time[i]);
  } else {
    Put_Blank_Rows(1);
  }
  Put_Message_Block(u, b, MSG_BLOCK);
  if (door_output) {
    Print_Radio_Row("#cccccc", Get_Text(57), 35, c.output_switch[i] & 0xFF, Get_Text(1046), Get_Text(1047));
  } else {
    Put_Blank_Rows(1);
  }
  // The button text stays empty without a code reader. With one, it links to page 48 for door
  // b/2+1.
  char button[512] = "";
  if (Has_Code_Reader(u)) {
    snprintf(button, sizeof button,
             "<input type=button name=\"access\" value=\"%s\" title=\"%s\""
             " onclick=\"location.href='nrvget.cgi?48%.2u%.2u%.2u%.10u'\">",
             Get_Text(1180), Get_Text(1031), u + 1, b / 2 + 1, static_cast<unsigned>(request_user_slot),
             request_session);
  }
  Put_Combination_Row(u, i, button);
  // Users without operate rights get a blank row in place of the door command.
  if (!Config_May_Operate(cgi_image.user_table, cgi_image.general_settings.web_mode, request_user_slot, u)) {
    Put_Blank_Rows(1);
    return 1;
  }
  Put_Door_Command_Row(u, i);
  return 1;
}

int Print_Wireless_Info_Body(unsigned u, unsigned b) {
  // The radio figures lie in 32-slot records.
  if (!Config_Unit_Ok(u) || !Wireless_32_Sensor_Ok(b)) {
    Print_Unused_Rows(u, b, 14);
    return 0;
  }
  // Here current_item is the slot itself, not an output as in the access body.
  current_item = static_cast<uint8_t>(b);
  const unsigned type = Config_Slot_Type(u, b);
  const unsigned status = cgi_image.unit_status[u].message_status[b];
  const int32_t value = cgi_image.unit_status[u].sensor_value[b];
  char text[160];
  // Xml_Escape may widen a character to several bytes, so the buffer allows six bytes per stored
  // character.
  char name[6 * (CONFIG_TEXT_SIZE - 1) + 1];
  Xml_Escape(name, sizeof name, cgi_image.unit_config[u].message_text[b], CONFIG_TEXT_SIZE - 1);
  switch (type) {
    case 100:
    case 101:
    case 102:
      Put_Type_Row(u, b);
      // Types 100 to 102 show a converted measured value, type 102 in % rH and the others in the
      // temperature unit.
      Put_Value_Row(u, b, Sensor_Value_To_Display(value, u, b), type == 102 ? "% rH" : Temperature_Unit_Text());
      break;
    case 103:
    case 104:
    case 105:
    case 110:
    case 111:
      Put_Type_Row(u, b);
      Put_State_Row(Get_Text(30), Config_Status_Colour(status), Get_Text(240 + static_cast<int>(status)));
      break;
    case 106:
      Put_Type_Row(u, b);
      snprintf(text, sizeof text, "%d [%s]", static_cast<int>(value), Get_Text(240 + static_cast<int>(status)));
      Put_State_Row(Get_Text(30), Config_Status_Colour(status), text);
      break;
    case 108:
      Put_Info_Row(Get_Text(1035), name);
      Put_Type_Row(u, b);
      snprintf(text, sizeof text, "%d %s", static_cast<int>(Sensor_Value_To_Display(value, u, b)),
               Temperature_Unit_Text());
      // The reading is coloured as status 1, whatever the slot's own status.
      Put_State_Row(Get_Text(2770), Config_Status_Colour(1), text);
      break;
    default:
      // Any other type has no information view and prints unused rows.
      Print_Unused_Rows(u, b, 14);
      return 0;
  }
  Put_Signal_Row(u, b);
  Put_Info_Row(Get_Text(1026), name);
  const bool measured = type >= 100 && type <= 102;
  // Only the measured types 100 to 102 get offset rows and three trailing blanks; the other types
  // get five.
  if (measured) Put_Offset_Rows(u, b, "% rH");
  Put_Radio_Figures(u, b, type);
  // Type 111 adds two blank rows after its shorter radio figures.
  if (type == 111) Put_Blank_Rows(2);
  Put_Blank_Rows(measured ? 3 : 5);
  return 0;
}
