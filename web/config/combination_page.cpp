// Page 49: the alarm combination that drives one output of a unit. Which of
// the unit's 40 combination rows an output uses, and what its result select
// offers, follow the unit type and the output type (the table below).
#include <cstdio>
#include <cstring>

#include "common/client_slot.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "common/unit_type.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"
#include "web/common/status_colours.h"
#include "web/common/form_refusals.h"
#include "web/config/access_pages.h"
#include "web/config/config_html.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"

namespace {

constexpr unsigned ROWS_PER_UNIT = CONFIG_ITEMS;
constexpr unsigned FIELD_ROW = 21;
constexpr int TEXT_COMBINATION = 1087, TEXT_COOLING_UNIT = 615, TEXT_FIXED_RESULT = 614, TEXT_TITLE = 1182;

// How a number of the table is made from the request's sub-index and the module shown.
enum Pick : uint8_t { PICK_0, PICK_1, PICK_2, PICK_3, PICK_SUB, PICK_3M, PICK_10M_SUB, PICK_ROW };

enum Match : uint8_t {
  MATCH_LIQUID_COOLING,  // unit type 7, whatever the output
  MATCH_RELAY,           // output types 7, 8
  MATCH_OWN_ROW,         // output types 9, 11, 23, 24
  MATCH_MODULE_4,        // output type 18 on unit type 8
  MATCH_STRIP,           // output type 18 on unit types 18..20
  MATCH_MODULE,          // output type 18 on other unit types
  MATCH_OTHER_HIGH,      // any other output, sub-index above 2
  MATCH_OTHER,           // any other output
};

// One case: row (in the unit's block), shown output number, name index, back
// sub-index; the result select's option count (0: a fixed text) and label.
struct RowCase {
  Match match;
  Pick row, shown, name, back;
  uint8_t options;
  int16_t label;
};

constexpr RowCase row_cases[] = {
    {MATCH_LIQUID_COOLING, PICK_3, PICK_1, PICK_1, PICK_SUB, 0, 0},
    {MATCH_RELAY, PICK_0, PICK_2, PICK_2, PICK_2, 2, 1032},
    {MATCH_OWN_ROW, PICK_SUB, PICK_SUB, PICK_SUB, PICK_SUB, 2, 1087},
    {MATCH_MODULE_4, PICK_3M, PICK_3M, PICK_3M, PICK_3M, 2, 1087},
    {MATCH_STRIP, PICK_10M_SUB, PICK_10M_SUB, PICK_10M_SUB, PICK_ROW, 2, 1087},
    {MATCH_MODULE, PICK_10M_SUB, PICK_10M_SUB, PICK_10M_SUB, PICK_3M, 2, 1087},
    {MATCH_OTHER_HIGH, PICK_1, PICK_1, PICK_2, PICK_2, 3, 1139},
    {MATCH_OTHER, PICK_0, PICK_0, PICK_0, PICK_0, 3, 1139},
};

bool Matches(Match match, unsigned type, unsigned output, unsigned sub) {
  switch (match) {
    case MATCH_LIQUID_COOLING: return type == UNIT_TYPE_LIQUID_COOLING;
    case MATCH_RELAY: return output == 7 || output == 8;
    case MATCH_OWN_ROW: return output == 9 || output == 11 || output == 23 || output == 24;
    case MATCH_MODULE_4: return output == 18 && type == UNIT_TYPE_QEL_4;
    case MATCH_STRIP: return output == 18 && type >= UNIT_TYPE_QEL_8X && type <= UNIT_TYPE_QEL_6X;
    case MATCH_MODULE: return output == 18;
    case MATCH_OTHER_HIGH: return sub > 2;
    default: return true;
  }
}

struct RowChoice {
  unsigned row, shown, name, back;  // row within the unit's block
  const RowCase* rule;
};

unsigned Picked(Pick pick, unsigned sub, unsigned module, unsigned row) {
  switch (pick) {
    case PICK_0: return 0;
    case PICK_1: return 1;
    case PICK_2: return 2;
    case PICK_3: return 3;
    case PICK_SUB: return sub;
    case PICK_3M: return 3 * module;
    case PICK_10M_SUB: return 10 * module + sub % 10;
    default: return row;
  }
}

// The module the power pages show, held to the four a unit can have.
unsigned Module_Shown(unsigned u) {
  unsigned m = shared_segment ? Shm_Get_Byte(&shared_segment->set_requests[u][SLOT_CGI].module_select) : 0;
  return m < POWER_MODULES ? m : POWER_MODULES - 1;
}

// The row of unit u that the page for sub shows. The output type is read
// only for a sub-index that names an output.
RowChoice Choose_Row(unsigned u, unsigned sub, unsigned module) {
  unsigned type = cgi_image.unit_config[u].unit_type;
  unsigned output = Config_Item_Ok(sub) ? cgi_image.unit_status[u].output_type[sub] : 0;
  const RowCase* rule = &row_cases[sizeof row_cases / sizeof row_cases[0] - 1];
  for (const RowCase& c : row_cases) {
    if (Matches(c.match, type, output, sub)) {
      rule = &c;
      break;
    }
  }
  RowChoice choice{};
  choice.rule = rule;
  choice.row = Picked(rule->row, sub, module, 0);
  choice.shown = Picked(rule->shown, sub, module, choice.row);
  choice.name = Picked(rule->name, sub, module, choice.row);
  choice.back = Picked(rule->back, sub, module, choice.row);
  return choice;
}

// The most result options any page of unit u offers for its row (0: none).
unsigned Result_Options(unsigned u, unsigned row) {
  unsigned module = Module_Shown(u), options = 0;
  for (unsigned sub = 0; sub <= ROWS_PER_UNIT; sub++) {  // ROWS_PER_UNIT: any sub-index past the outputs
    RowChoice choice = Choose_Row(u, sub, module);
    if (choice.row == row && choice.rule->options > options) options = choice.rule->options;
  }
  return options;
}

bool May_Change_Combination(unsigned u) {
  const uint8_t mode = cgi_image.general_settings.web_mode;
  return Config_May_Change(cgi_image.user_table, mode, request_user_slot, u) &&
         Config_May_Operate(cgi_image.user_table, mode, request_user_slot, u);
}

void Put_Result_Row(const Combination& entry, const RowChoice& choice) {
  printf(" <tr height=25 style=\"background-color:#cccccc\">\r\n  <td id=bb12l>%s</td>\r\n  <td></td>\r\n"
         "  <td colspan=3>\r\n",
         choice.rule->options ? Get_Text(choice.rule->label) : "");
  if (!choice.rule->options) {
    printf("%s\r\n", Get_Text(TEXT_FIXED_RESULT));
  } else {
    const int first = choice.rule->options == 2 ? 54 : 60;
    Note_Field_Label(RESULT_FIELD, Get_Text(choice.rule->label));
    fputs("   <select name=\"RE\" size=\"1\">\r\n", stdout);
    for (unsigned i = 0; i < choice.rule->options; i++) {
      printf("   <option %s value=\"%.2X\">%s%s</option>\r\n", entry.output_action == i ? "selected" : "", i,
             Get_Text(first + static_cast<int>(i)), "");
    }
    fputs("   </select>\r\n", stdout);
  }
  fputs("  </td>\r\n </tr>\r\n", stdout);
}

void Put_Note_Row(int height, const char* colour, const char* text) {
  printf(" <tr height=%d style=\"background-color:#bbbbbb\">\r\n  <td id=bb12c colspan=5 style=\"color:%s\">%s</td>\r\n"
         " </tr>\r\n",
         height, colour, text);
}

}  // namespace

const char* Output_Name(unsigned u, unsigned index) {
  const UnitConfig& config = cgi_image.unit_config[u];
  if (!Config_Item_Ok(index)) return "";
  switch (config.unit_type) {
    case UNIT_TYPE_QEL_8:
    case UNIT_TYPE_QEL_S:
    case UNIT_TYPE_QEL_SB:
    case UNIT_TYPE_QEL_6:
      return config.output_name[index];
    default:
      return config.message_text[index];
  }
}

void Print_Combination_Page(unsigned u, unsigned sub) {
  if (page_printed) return;
  u &= 3;
  if (!Config_May_View(cgi_image.user_table, cgi_image.general_settings.web_mode, request_user_slot, u)) {
    return Refuse_Page();
  }
  RowChoice choice = Choose_Row(u, sub, Module_Shown(u));
  const unsigned r = ROWS_PER_UNIT * u + choice.row;
  char target[48], back[48];
  Format_Config_Link(target, sizeof target, "nrvget.cgi", 49, u + 5, sub + 1);
  Format_Config_Link(back, sizeof back, "nrvget.cgi", 47, u + 1, choice.back + 1);
  char heading[200];
  Format_Page_Heading(heading, sizeof heading, TEXT_NAV_COMBINATIONS, u);
  Print_Form_Page_Start(heading, target);
  printf("<table width=640 cellpadding=0>\r\n <colgroup>\r\n  <col width=170>\r\n  <col width=10>\r\n"
         "  <col width=220>\r\n  <col width=80>\r\n  <col width=160>\r\n </colgroup>\r\n"
         " <tr height=30 style=\"background-color:#000000; color:#ffffff\">\r\n  <td id=bb12l colspan=3>%s</td>\r\n",
         Get_Text(TEXT_TITLE));
  Print_Back_Home_Cells(back);
  printf(" </tr>\r\n <tr height=25 style=\"background-color:#666666; color:#ffffff\">\r\n"
         "  <td id=bb12l colspan=5>%s %.1u/%.1u: ",
         Get_Text(TEXT_COMBINATION), u + 1, choice.shown + 1);
  if (cgi_image.unit_config[u].unit_type == UNIT_TYPE_LIQUID_COOLING) {
    fputs(Get_Text(TEXT_COOLING_UNIT), stdout);
  } else {
    Put_Html_Field(Output_Name(u, choice.name), CONFIG_TEXT_SIZE - 1);
  }
  printf("</td>\r\n </tr>\r\n <tr height=5>\r\n  <td colspan=5><input type=\"hidden\" name=\"p%.3u\" value=\"%u\"></td>\r\n"
         " </tr>\r\n",
         FIELD_ROW, r);
  const Combination& entry = cgi_image.combinations[r];
  Print_Condition_Rows(entry);
  Put_Result_Row(entry, choice);
  Put_Note_Row(5, "#000000", " ");
  for (int t = 1265; t <= 1267; t++) Put_Note_Row(25, TEXT_RED, Get_Text(t));
  Put_Note_Row(5, "#000000", " ");
  Print_Form_Page_End(May_Change_Combination(u) ? FORM_SAVE_BUTTONS : FORM_NO_BUTTONS);
}

void Apply_Combination_Post(unsigned u, unsigned sub) {
  combinations_dirty = 0;
  current_item = NO_ITEM;
  u &= 3;
  if (!May_Change_Combination(u)) return Refuse_Page();
  if (Form_Open() && !Config_Refuse_Stale_Post(Print_Combination_Page, u, sub, nullptr)) {
    Apply_Form_Pairs(u, Apply_Combination_Field);
  }
}

void Apply_Combination_Field(unsigned u, const char* name, const char* value) {
  if (!Config_Unit_Ok(u)) return;
  const unsigned first = ROWS_PER_UNIT * u;
  const bool row_field = Posted_Field_Number(name, value) == FIELD_ROW;
  if (row_field || Condition_Field_Number(name)) Note_Form_Field();
  if (row_field) {
    int64_t v = 0;
    // Only the rows of the posted unit.
    const bool own = Take_Whole_Number(FIELD_ROW, value, first, first + ROWS_PER_UNIT - 1, &v);
    current_item = own ? static_cast<uint8_t>(v) : NO_ITEM;
    return;
  }
  if (current_item < first || current_item >= first + ROWS_PER_UNIT) {
    // No row of this unit named: the selects after it have none to go to.
    if (const unsigned field = Condition_Field_Number(name)) Refuse_Field(field, REFUSED_NO_ITEM, value);
    return;
  }
  Combination& entry = cgi_image.combinations[current_item];
  combinations_dirty = 1;
  if (Apply_Condition_Field(entry, name, value)) return;
  uint8_t h = 0;
  if (strcmp(name, "RE") == 0 && Form_Hex_Pair(value, &h) && h < Result_Options(u, current_item - first)) {
    entry.output_action = h;
  }
}
