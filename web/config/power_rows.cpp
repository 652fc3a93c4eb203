// Rows of power modules, power main units and power strips on the unit
// page: the module selector, a module's current and switch, the outlet
// table of a module group, a voltage or current channel, a strip's phase
// and a strip's outlet. Values the unit holds come from the status (sent
// back as set requests), names, times and links from the configuration.
#include <cstddef>
#include <cstdio>

#include "common/client_slot.h"
#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/unit_counts.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_table.h"
#include "common/unit_type.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"
#include "web/common/status_colours.h"
#include "web/config/config_html.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"
#include "web/config/config_rows.h"
#include "web/config/device_row_kinds.h"
#include "web/common/form_refusals.h"

using namespace device_rows;

namespace {

// Outlets per module of the grouped power modules.
struct OutletGroup {
  uint8_t unit_type;
  uint8_t outlets;
};
// Outlets per module for each grouped unit type; a type missing here gets no outlet rows on the
// group page.
constexpr OutletGroup OUTLET_GROUPS[] = {{9, 8}, {12, 6}, {13, 6}, {22, 7}};
constexpr unsigned MODULE_ITEMS = 10;  // items of one module of a group or strip

// Searches OUTLET_GROUPS in order and returns 0 for any unit type not listed, which leaves the
// outlet table with only its heading row.
unsigned Outlet_Count(uint8_t unit_type) {
  for (const OutletGroup& g : OUTLET_GROUPS) {
    if (g.unit_type == unit_type) return g.outlets;
  }
  return 0;
}

// True only while the CGI client slot's page_state byte is exactly 1. Apply_Unit_Post flips it
// when the info button is posted, so the view holds across requests until the button is posted
// again.
bool Information_View() { return Shm_Get_Byte(&shared_segment->client_slots[SLOT_CGI].page_state) == 1; }

// Builds one status line: the value in tenths through Format_Tenths, then the unit text, then the
// slot's state word in brackets, coloured by the slot's state.
void Value_State_Row(unsigned u, unsigned s, int32_t tenths, const char* unit_text) {
  char value[96];
  char number[24];
  Format_Tenths(number, sizeof number, tenths);
  snprintf(value, sizeof value, "%s %s [%s]", number, unit_text, Slot_Word(u, s));
  State_Row(Get_Text(30), Slot_Colour(u, s), value);
}

// The unit did not take the last edit of slot s's limits (limit slot k):
// a note, until an edit asks for other limits than those configured (a page
// printed after a post the daemon has not yet seen shows none).
void Limits_Note_Row(unsigned u, unsigned s, unsigned k) {
  if (k >= MAX_LIMIT_SLOTS) return;
  LimitSync& asked = shared_segment->limit_requests[u];
  // There is nothing to say unless the daemon marked this limit slot as not taken; limit slots
  // past MAX_LIMIT_SLOTS never get a note.
  if (Shm_Get_Byte(&asked.slot_byte[k]) != LIMITS_NOT_TAKEN) return;
  const UnitConfig& c = cgi_image.unit_config[u];
  const int kk = static_cast<int>(k);
  // The note stays only while the refused request still matches the configuration (limit1 to low,
  // limit2 to warning, limit3 to high). Once any of them differs, a newer edit is pending and no
  // note is shown.
  if (Shm_Get_Int(Limit_Word(asked, offsetof(LimitSync, limit1), kk)) != c.low_limit[s] ||
      Shm_Get_Int(Limit_Word(asked, offsetof(LimitSync, limit2), kk)) != c.warning_limit[s] ||
      Shm_Get_Int(Limit_Word(asked, offsetof(LimitSync, limit3), kk)) != c.high_limit[s])
    return;
  char note[512];
  snprintf(note, sizeof note, "<span class=\"refused\" id=\"limits-not-taken\">%s</span>",
           Get_Text(TEXT_LIMITS_NOT_TAKEN));
  Info_Row("", note);
}

// The type, status and name rows of a module's current slot.
void Module_Head(unsigned u, unsigned s) {
  Type_Row(u, s);
  State_Row(Get_Text(30), Slot_Colour(u, s), Slot_Word(u, s));
  // A module's three items share one limit slot, so slot 7, for example, reports on limit slot 2.
  Limits_Note_Row(u, s, s / 3);
  Name_Row(u, s);
}

// Prints one radio button named p plus the three-digit field and labelled by text 1043 plus value.
// Field 150 with value 1 gives the name p150 and the label text 1044.
void Put_Choice(unsigned field, bool on, unsigned value) {
  printf("<input type=radio name=\"p%.3u\" %s value=\"%u\"> %s ", field, on ? "checked" : "", value,
         Get_Text(1043 + static_cast<int>(value)));
}

}  // namespace

void Print_Module_Selector(unsigned u, unsigned b, unsigned step) {
  // step is a divisor below, so a step of 0 prints nothing, as does a unit out of range.
  if (!Config_Unit_Ok(u) || step == 0) return;
  unsigned selected = Module_Select(u);
  uint8_t mask = cgi_image.unit_config[u].module_mask;
  printf(" <tr height=30 style=\"background-color:#999999\">\r\n  <td></td>\r\n  <td id=bb12l>"
         "<font color=\"#ffffff\">%s</font></td>\r\n  <td id=bn12l>",
         Get_Text(217));
  // Each usable module links to page 47 at the same position within that module: with step 3, b 4
  // and m 2, the sub-index is 2*3 + 4%3 + 1 = 8. The five fields of 2+2+2+2+10 digits make up the
  // 18-digit argument the program is started with.
  for (unsigned m = 0; m < POWER_MODULES; ++m) {
    if (Power_Module_Ok(mask, m)) {
      printf("<a href=\"nrvget.cgi?%.2u%.2u%.2u%.2u%.10u\"><font color=\"%s\">%u</font></a> ", 47u, u + 1,
             m * step + b % step + 1, static_cast<unsigned>(request_user_slot), request_session,
             m == selected ? "#000000" : "#ffffff", m + 1);
    } else {
      // A module absent from module_mask is shown grey and cannot be chosen.
      printf("<font color=\"#cccccc\">%u</font> ", m + 1);
    }
  }
  fputs("</td>\r\n </tr>\r\n", stdout);
}

void Print_Module_Current_Rows(unsigned u, unsigned s, int fresh) {
  if (!Config_Unit_Ok(u) || !Config_Slot_Ok(s) || !Config_Item_Ok(s)) return Print_Unused_Rows(u, s, 12);
  const UnitStatus& status = cgi_image.unit_status[u];
  const UnitConfig& config = cgi_image.unit_config[u];
  // A module holds three items: its switch state at k and its two ampere values at k+1 and k+2, so
  // module 2 starts at item 6.
  unsigned k = Module_Select(u) * 3;
  // Hidden field 21 names the module's first item; the post's item-indexed fields are applied
  // against it.
  Put_Hidden_Field(21, k);
  // On a fresh page the switch state comes from the status; otherwise the state left by the post
  // is kept.
  if (fresh) posted_switch_state = static_cast<uint8_t>(status.output_value[k]);
  Module_Head(u, s);
  Line_Rows(25);
  Number_Row(100, Get_Text(34), status.output_value[k + 1], 2, 2, "A", "6...16A");
  Number_Row(101, Get_Text(35), status.output_value[k + 2], 2, 2, "A", "0...10A");
  Number_Row(102, Get_Text(42), config.output_time[s], 2, 2, "s", "0...99s");
  Number_Row(107, Get_Text(697), config.output_link[s], 2, 2, "", "0...99");
  Combination_Row(u, s, "");
  Blank_Rows(2);
  unsigned on = status.output_value[k] & 1;
  // Operators get a radio row on field 103. Others see the state, bit 0 of the item, as coloured
  // text that posts nothing.
  if (May_Operate(u)) {
    Print_Radio_Row("#ccccff", Get_Text(59), 103, on, Get_Text(1043), Get_Text(1044));
  } else {
    State_Row(Get_Text(59), on ? TEXT_BLUE : "#000000", Get_Text(1043 + static_cast<int>(on)));
  }
}

void Print_Outlet_Group_Rows(unsigned u, unsigned s, int fresh) {
  if (!Config_Unit_Ok(u) || !Config_Slot_Ok(s)) return Print_Unused_Rows(u, s, 12);
  const UnitStatus& status = cgi_image.unit_status[u];
  const UnitConfig& config = cgi_image.unit_config[u];
  // A group module spans ten items: its outlets start at k, and its two ampere values sit at k+8
  // and k+9.
  unsigned k = Module_Select(u) * MODULE_ITEMS;
  Put_Hidden_Field(21, k);
  if (fresh) posted_switch_state = static_cast<uint8_t>(status.output_value[k]);
  Module_Head(u, s);
  // The information view shows only the two values, followed by blank rows in place of the outlet
  // table.
  if (Information_View()) {
    Number_Row(120, Get_Text(34), status.output_value[k + 8], 2, 2, "A", "6...16A");
    Number_Row(121, Get_Text(35), status.output_value[k + 9], 2, 2, "A", "0...10A");
    Blank_Rows(1, 21);
    Blank_Rows(8);
    return;
  }
  bool operate = May_Operate(u);
  unsigned n = Outlet_Count(config.unit_type);
  Blank_Rows(1, 13);
  // The whole width of its cell: the body table's 480 less its cell spacing.
  printf(" <tr>\r\n  <td colspan=3>\r\n<table width=\"100%%\" cellpadding=0 class=\"outlets\">\r\n <tr style=\"background-color:#000000\">"
         "<td></td><td><font color=\"#ffffff\">%s</font></td><td><font color=\"#ffffff\">%s</font></td>"
         "<td><font color=\"#ffffff\">%s</font></td><td><font color=\"#ffffff\">%s</font></td><td></td></tr>\r\n",
         Get_Text(82), Get_Text(122), Get_Text(701), Get_Text(operate ? 85 : 1027));
  // Outlet j uses fields 130+j (name), 140+j (time), 200+j (link) and 150+j (switch), all on item
  // k+j. Module 1, outlet 3, for example, is item 12 with fields 132, 142, 202 and 152.
  for (unsigned j = 0; j < n; ++j) {
    unsigned item = k + j;
    // Each input of the table is named by its column and outlet.
    char label[3][64];
    const int columns[3] = {82, 122, 701};
    for (unsigned c = 0; c < 3; ++c) snprintf(label[c], sizeof label[c], "%s %u", Get_Text(columns[c]), j + 1);
    printf(" <tr height=27 style=\"background-color:#cccccc\"><td>%u</td><td><input type=text name=\"p%.3u\" size=16"
           " maxlength=20 value=\"",
           j + 1, 130 + j);
    Put_Field_Text(130 + j, config.output_name[item], 20, label[0]);
    fputs("\">", stdout);
    Put_Refusal_Note(130 + j);
    printf("</td><td><input type=text name=\"p%.3u\" size=2 maxlength=2 value=\"", 140 + j);
    Put_Field_Number(140 + j, config.output_time[item], label[1]);
    fputs("\"><b>s</b>", stdout);
    Put_Refusal_Note(140 + j);
    printf("</td><td><input type=text name=\"p%.3u\" size=2 maxlength=2 value=\"", 200 + j);
    Put_Field_Number(200 + j, config.output_link[item], label[2]);
    fputs("\">", stdout);
    Put_Refusal_Note(200 + j);
    fputs("</td><td>", stdout);
    // Here any nonzero output value counts as on, whereas the module rows test only bit 0.
    unsigned on = status.output_value[item] != 0;
    if (operate) {
      Put_Choice(150 + j, !on, 0);
      Put_Choice(150 + j, on, 1);
    } else {
      fputs(Get_Text(1043 + static_cast<int>(on)), stdout);
    }
    // The button opens page 49 for this unit and item, with item+1 written in two digits.
    printf("</td><td><input type=button name=\"combi\" value=\"%s\" title=\"%s\""
           " onclick=\"location.href='nrvget.cgi?49%.2u%.2u%.2u%.10u'\"></td></tr>\r\n",
           Get_Text(1182), Get_Text(84), u + 1, item + 1, static_cast<unsigned>(request_user_slot), request_session);
  }
  fputs("</table>\r\n  </td>\r\n </tr>\r\n", stdout);
  // Pads a seven-outlet table with one blank row and a six-outlet table with two; eight outlets or
  // an unknown type get none.
  Blank_Rows(n == 7 ? 1 : n == 6 ? 2 : 0);
  Blank_Rows(1, 13);
}

void Print_Power_Channel_Rows(unsigned u, unsigned b, unsigned label_mode, unsigned name_type, unsigned field,
                              const char* unit_text, const char* range_text_1, const char* range_text_2) {
  // Twelve channels in four groups of three.
  if (!Config_Unit_Ok(u) || b > 11) return Print_Unused_Rows(u, b, 12);
  const UnitStatus& status = cgi_image.unit_status[u];
  Put_Hidden_Field(21, current_item);
  // Channels 0 to 5 read sensor 2b+3 and outputs 2b and 2b+1. Channels 6 to 11 read sensor 2b+15
  // and outputs 2b+1 and 2b+2. Channel 7, for example, reads sensor 29 and outputs 15 and 16.
  unsigned x = b <= 5 ? 2 * b + 3 : 2 * b + 15;
  unsigned y = b <= 5 ? 2 * b : 2 * b + 1;
  // g is the first channel of b's group of three, so b-g+1 numbers the channel 1 to 3 in the info
  // row; channel 7 is number 2.
  unsigned g = b < 3 ? 0 : b < 6 ? 3 : b < 9 ? 6 : 9;
  // With label_mode 1 the label is text 94 for the first six channels and 95 for the rest;
  // otherwise it is 96 and 97.
  int group_text = b <= 5 ? (label_mode == 1 ? 94 : 96) : (label_mode == 1 ? 95 : 97);
  char info[128];
  snprintf(info, sizeof info, "%s %s %u", Get_Text(300 + static_cast<int>(name_type)), Get_Text(group_text),
           b - g + 1);
  Info_Row(Get_Text(1025), info);
  Value_State_Row(u, b, status.sensor_value[x], unit_text);
  Name_Row(u, b);
  Decimal_Row(field, Get_Text(34), status.output_value[y], 3, 5, unit_text, range_text_1);
  Decimal_Row(field + 1, Get_Text(35), status.output_value[y + 1], 3, 5, unit_text, range_text_2);
  Message_Block(u, b, false);
}

void Print_Strip_Current_Rows(unsigned u, unsigned s) {
  if (!Config_Unit_Ok(u) || !Config_Slot_Ok(s)) return Print_Unused_Rows(u, s, 12);
  const UnitConfig& config = cgi_image.unit_config[u];
  Put_Hidden_Field(21, Module_Select(u) * MODULE_ITEMS);
  Type_Row(u, s);
  Value_State_Row(u, s, cgi_image.unit_status[u].sensor_value[s], "A");
  Limits_Note_Row(u, s, s);
  Name_Row(u, s);
  // The high, warning and low limits, on fields 164, 165 and 166 in that order.
  const struct {
    unsigned field;
    int label;
    int32_t limit;
  } limits[] = {{164, 34, config.high_limit[s]}, {165, 36, config.warning_limit[s]}, {166, 35, config.low_limit[s]}};
  for (const auto& l : limits) {
    // Limits below 100 go through Decimal_Row. From 100 up they are shown whole after dividing by
    // ten, so 160 appears as 16.
    if (l.limit < 100) {
      Decimal_Row(l.field, Get_Text(l.label), l.limit, 3, 5, "A", Get_Text(87));
    } else {
      Number_Row(l.field, Get_Text(l.label), l.limit / 10, 3, 5, "A", Get_Text(87));
    }
  }
  Message_Block(u, s, false);
  Blank_Rows(1);
}

void Print_Outlet_Rows(unsigned u, unsigned s, int) {
  // An outlet is an item as well as a slot.
  if (!Config_Unit_Ok(u) || !Config_Item_Ok(s)) return Print_Unused_Rows(u, s, 12);
  const UnitConfig& config = cgi_image.unit_config[u];
  // Outlets of a QEL_8X unit, and outlets 0 and 1 of any other unit, get the 10 A range; the rest
  // get 16 A. This matches the 100 and 160 limits Slot_Limits sets for outlet slots.
  const char* range = config.unit_type == UNIT_TYPE_QEL_8X || s < 2 ? "0...10A" : "0...16A";
  // This page names its item in hidden field 19 rather than 21; the post accepts either when it
  // finds the item ahead of a field.
  Put_Hidden_Field(19, Module_Select(u) * MODULE_ITEMS);
  // The switch state is reloaded from the status on every print, whatever the fresh flag says.
  posted_switch_state = static_cast<uint8_t>(cgi_image.unit_status[u].output_value[s]);
  Type_Row(u, s);
  Value_State_Row(u, s, cgi_image.unit_status[u].sensor_value[s], "A");
  Limits_Note_Row(u, s, s);
  Name_Row(u, s);
  if (Information_View()) {
    Decimal_Row(164, Get_Text(34), config.high_limit[s], 3, 5, "A", range);
    Decimal_Row(165, Get_Text(36), config.warning_limit[s], 3, 5, "A", range);
    Decimal_Row(166, Get_Text(35), config.low_limit[s], 3, 5, "A", range);
    Message_Block(u, s, false);
    Blank_Rows(1);
    return;
  }
  // Field numbers repeat every ten slots, so slot 13 uses fields 143, 203 and 153.
  unsigned j = s % 10;
  Number_Row(140 + j, Get_Text(42), config.output_time[s], 3, 3, "s", "0...999s");
  Number_Row(200 + j, Get_Text(697), config.output_link[s], 2, 2, "", "0...99");
  Blank_Rows(1, 13);
  Blank_Rows(4);
  Combination_Row(u, s, "");
  Blank_Rows(1);
  if (May_Operate(u)) {
    Print_Radio_Row("#ccccff", Get_Text(56), 150 + j, posted_switch_state, Get_Text(1043), Get_Text(1044));
  } else {
    // Without the operate right, the shown state goes back unchanged in field 34.
    Put_Hidden_Field(34, posted_switch_state);
  }
  Blank_Rows(1, 12);
}
