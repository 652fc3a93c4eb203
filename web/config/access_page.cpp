// Page 48: the door codes of an access unit and which of the door's two
// readers takes each code. The codes are secrets: the page and its post are
// only for the administrator and users with the change right on the unit.
#include <cstdio>
#include <cstring>

#include "common/allowed_chars.h"
#include "common/sensor_type.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"
#include "web/config/access_pages.h"
#include "web/config/config_html.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"
#include "web/common/form_refusals.h"

uint8_t door_select = 0;

namespace {

constexpr unsigned READER_SLOT_1 = 6, READER_SLOT_2 = 7;  // door 1's and door 2's code readers
constexpr unsigned FIELD_DOOR = 21, FIELD_CODE = 50, FIELD_FLAGS = 60;
constexpr unsigned CODE_LENGTH_MAX = ACCESS_CODE_TEXT - 1;  // the field keeps its NUL
constexpr int64_t FLAG_BIT_MAX = 7;
constexpr int64_t DOOR_FIELD_MAX = 255;  // a byte, of which the low bit is the door
constexpr unsigned TAB_COLUMNS = 8;
// The way back and home take five of them: their words on one line.
constexpr unsigned WAY_COLUMNS = 5;
constexpr int TEXT_DOOR = 601, TEXT_CODE = 602, TEXT_CODE_LIST = 603, TEXT_ACCESS_UNIT = 604, TEXT_READERS = 1139;

bool May_See_Codes(unsigned u) {
  return Config_Holds_Change(cgi_image.user_table, cgi_image.general_settings.web_mode, request_user_slot, u);
}

bool May_Change_Codes(unsigned u) {
  return Config_May_Change(cgi_image.user_table, cgi_image.general_settings.web_mode, request_user_slot, u);
}

// Bit 0: door 1 has a code reader; bit 1: door 2.
unsigned Readers_Of(unsigned u) {
  const UnitConfig& config = cgi_image.unit_config[u];
  return (config.sensor_type[READER_SLOT_1] == SENSOR_TYPE_CODE_READER ? 1u : 0u) |
         (config.sensor_type[READER_SLOT_2] == SENSOR_TYPE_CODE_READER ? 2u : 0u);
}

void Put_Empty_Cell(unsigned columns) { printf("  <td colspan=%.1u></td>\r\n", columns); }

void Put_Door_Tabs(unsigned u, unsigned readers) {
  fputs(" <tr class=\"item\">\r\n", stdout);
  switch (readers) {
    case 1:
      Print_Door_Tab(u, 1, true);
      Put_Empty_Cell(TAB_COLUMNS - 1);
      break;
    case 2:
      Put_Empty_Cell(1);
      Print_Door_Tab(u, 2, true);
      Put_Empty_Cell(TAB_COLUMNS - 2);
      break;
    default:
      Print_Door_Tab(u, 1, door_select == 0);
      Print_Door_Tab(u, 2, door_select == 1);
      Put_Empty_Cell(TAB_COLUMNS - 2);
      break;
  }
  fputs(" </tr>\r\n", stdout);
}

void Put_Code_Row(const AccessDoorCodes& door, unsigned k) {
  const char* checked[2] = {door.mode[k] & 1 ? "checked" : "", door.mode[k] & 2 ? "checked" : ""};
  printf(" <tr height=25 style=\"background-color:#cccccc\">\r\n  <td></td>\r\n  <td id=bb12l>%s %.1u</td>\r\n"
         "  <td><input type=text name=\"p%.3u\" size=9 maxlength=9 value=\"",
         Get_Text(TEXT_CODE), k + 1, FIELD_CODE + k);
  char label[64];
  snprintf(label, sizeof label, "%s %.1u", Get_Text(TEXT_CODE), k + 1);
  Put_Field_Text(FIELD_CODE + k, door.code_range[k], ACCESS_CODE_TEXT, label);
  fputs("\">", stdout);
  Put_Refusal_Note(FIELD_CODE + k);
  printf("</td>\r\n  <td></td>\r\n  <td id=bn12l>%s</td>\r\n  <td id=bn12l>"
         "<input type=checkbox name=\"p%.3u\" %s value=0> 1 <input type=checkbox name=\"p%.3u\" %s value=1> 2</td>\r\n"
         " </tr>\r\n",
         Get_Text(TEXT_READERS), FIELD_FLAGS + k, checked[0], FIELD_FLAGS + k, checked[1]);
}

// The fields of the codes and their readers.
bool Access_Field(unsigned n) {
  return (n >= FIELD_CODE && n < FIELD_CODE + ACCESS_DOOR_CODES) || (n >= FIELD_FLAGS && n < FIELD_FLAGS + ACCESS_DOOR_CODES);
}

}  // namespace

void Print_Door_Tab(unsigned u, unsigned door, bool selected) {
  printf("  <td %s><a href=\"nrvget.cgi?48%.2u0%.1u%.2u%.10u\" title=\"%s %.1u\" border=0> %.1u </a></td>\r\n",
         selected ? "class=\"active_big_blue\"" : "class=\"nactive_big_blue\"", (u & 3) + 1, door,
         static_cast<unsigned>(request_user_slot), request_session, Get_Text(TEXT_DOOR), door, door);
}

void Print_Access_Page(unsigned u, unsigned sub) {
  if (page_printed) return;
  u &= 3;
  door_select = sub & 1;
  if (!May_See_Codes(u)) return Refuse_Page();
  char heading[200];
  Format_Page_Heading(heading, sizeof heading, TEXT_NAV_ACCESS, u);
  if (cgi_image.system_state.access_file_present) {
    // The codes come from the code list file: nothing here to edit.
    Print_Form_Page_Start(heading, nullptr);
    printf("<p>%s</p>\r\n", Get_Text(TEXT_CODE_LIST));
    fputs("</center>\r\n</body>\r\n</html>\r\n", stdout);
    return;
  }
  unsigned readers = Readers_Of(u);
  if (readers == 2) {
    door_select = 1;
  } else if (readers != 3) {
    door_select = 0;
  }
  char target[48], back[48];
  Format_Config_Link(target, sizeof target, "nrvget.cgi", 48, u + 5, door_select + 1u);
  Format_Config_Link(back, sizeof back, "nrvget.cgi", 47, u + 1, 2 * (sub & 1) + 1);
  Print_Form_Page_Start(heading, target);
  printf("<table width=480 cellpadding=0>\r\n <colgroup>\r\n  <col span=%u width=60>\r\n </colgroup>\r\n"
         " <tr height=30 style=\"background-color:#000000; color:#ffffff\">\r\n"
         "  <td id=bb12l colspan=%u>&nbsp;&nbsp;&nbsp;&nbsp;%s %.1u</td>\r\n",
         TAB_COLUMNS, TAB_COLUMNS - WAY_COLUMNS, Get_Text(TEXT_ACCESS_UNIT), u + 1);
  Print_Back_Home_Cells(back, WAY_COLUMNS);
  fputs(" </tr>\r\n", stdout);
  if (readers) Put_Door_Tabs(u, readers);
  fputs("</table>\r\n", stdout);
  printf("<table width=480 cellpadding=0 style=\"background-color:#cccccc\">\r\n <colgroup>\r\n"
         "  <col width=30>\r\n  <col width=80>\r\n  <col width=100>\r\n  <col width=20>\r\n  <col width=50>\r\n"
         "  <col width=200>\r\n </colgroup>\r\n"
         " <tr height=5>\r\n  <td colspan=6><input type=\"hidden\" name=\"p%.3u\" value=\"%u\"></td>\r\n </tr>\r\n",
         FIELD_DOOR, static_cast<unsigned>(door_select));
  if (readers) {
    const AccessDoorCodes& door = cgi_image.access_table.door[u][door_select];
    for (unsigned k = 0; k < ACCESS_DOOR_CODES; k++) Put_Code_Row(door, k);
  }
  fputs(" <tr height=5>\r\n  <td colspan=6></td>\r\n </tr>\r\n", stdout);
  Print_Form_Page_End(May_Change_Codes(u) ? FORM_SAVE_BUTTONS : FORM_NO_BUTTONS);
}

void Apply_Access_Post(unsigned u, unsigned sub) {
  access_dirty = 0;
  door_select = NO_ITEM;
  u &= 3;
  if (!May_Change_Codes(u)) return Refuse_Page();
  if (!Form_Open()) return;
  // The page as it stood before the post: a refused code is named by its
  // field, never by what was typed (a code is a secret).
  if (Begin_Field_Capture()) {
    Print_Access_Page(u, sub);
    End_Field_Capture();
  }
  door_select = NO_ITEM;
  if (Config_Refuse_Stale_Post(nullptr, u, sub, nullptr)) return;
  Apply_Form_Pairs(u, Apply_Access_Field, Access_Field);
}

void Apply_Access_Field(unsigned u, const char* name, const char* value) {
  const long number = Posted_Field_Number(name, value);
  int64_t v = 0;
  if (number < 0 || !Config_Unit_Ok(u)) return;
  const unsigned n = static_cast<unsigned>(number);
  if (n == FIELD_DOOR || Access_Field(n)) Note_Form_Field();
  if (n == FIELD_DOOR) {
    // A door field that names no door leaves the fields after it without one.
    door_select = NO_ITEM;
    if (!Take_Whole_Number(n, value, 0, DOOR_FIELD_MAX, &v)) return;
    door_select = static_cast<uint8_t>(v & 1);
    // Only the boxes this form posts stay set: unchecked boxes are not sent.
    memset(cgi_image.access_table.door[u][door_select].mode, 0, ACCESS_DOOR_CODES);
    return;
  }
  if (!Access_Field(n)) return;
  if (door_select > 1) {
    Refuse_Field(n, REFUSED_NO_ITEM, value);
    return;
  }
  AccessDoorCodes& door = cgi_image.access_table.door[u][door_select];
  if (n < FIELD_FLAGS) {
    if (!Take_Text_Check(n, value, CODE_LENGTH_MAX, false)) return;
    char* code = door.code_range[n - FIELD_CODE];
    Cgi_Judge_Field(code, ACCESS_CODE_TEXT);
    memset(code, 0, ACCESS_CODE_TEXT);
    Copy_Filtered_Text(code, value, CODE_LENGTH_MAX, false);
    access_dirty = 1;
  } else if (Take_Whole_Number(n, value, 0, FLAG_BIT_MAX, &v)) {
    door.mode[n - FIELD_FLAGS] |= static_cast<uint8_t>(1u << v);
    access_dirty = 1;
  }
}
