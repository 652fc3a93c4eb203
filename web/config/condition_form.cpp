// What the access, combination and logic pages share: page frame and
// buttons, the condition rows with their selects, and the strict readers of
// the posted values (a value no select offers is ignored, not stored).
#include <cstdio>
#include <cstring>

#include "common/text_numbers.h"
#include "common/text_table.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"
#include "web/config/access_pages.h"
#include "web/config/config_html.h"
#include "web/config/config_state.h"
#include "web/common/form_refusals.h"
#include "web/common/form_stamp.h"
#include "web/config/config_parts.h"
#include "web/common/cgi_pages.h"

namespace {

// Format_Config_Link clamps the unit and sub fields to this value so that each fits its two-digit
// %.2u slot. For example, a sub field of 150 goes out as 99.
constexpr unsigned LINK_FIELD_MAX = 99;  // a two-digit query field
// Only states in this range are offered by the M select, and Apply_Condition_Field stores an M
// value only when it falls in this range.
constexpr uint8_t STATE_FIRST = 4, STATE_LAST = 22;  // message states a condition asks for
constexpr uint8_t NEGATE_BIT = 0x80;
constexpr uint8_t SCHEDULE_UNIT = 10;  // a weekly schedule stands as unit 10
constexpr uint8_t SCHEDULE_SELECTOR = 240;  // F1..F4: schedules 1..4
constexpr unsigned SCHEDULES = 4;
// A selector byte packs unit and sensor as unit × 40 + sensor. For example, unit 2 with sensor 5
// posts 85 (hex 55), and Apply_Condition_Field splits it back into 85 / 40 = 2 and 85 % 40 = 5.
constexpr unsigned SELECTOR_SENSORS = 40;  // unit x 40 + sensor in one byte
constexpr int TEXT_NO_CONDITION = 211, TEXT_SCHEDULE = 1143, TEXT_STATE_BASE = 240;
constexpr int TEXT_GROUP = 605, TEXT_IF = 606, TEXT_IS = 607, TEXT_LINK = 608, TEXT_GROUP_1 = 609,
              TEXT_GROUP_2 = 610, TEXT_AND = 611, TEXT_OR = 612, TEXT_IS_NOT = 622;

const char* Selected(bool on) { return on ? "selected" : ""; }

void Put_Option(bool selected, unsigned value, const char* text) {
  printf("   <option %s value=\"%.2X\">%s%s</option>\r\n", Selected(selected), value, text, "");
}

void Put_Select_Open(const char* name) { printf("   <select name=\"%s\" size=\"1\">\r\n", name); }

// A select without a field number is named by its condition or link, in
// the line of entries not taken and beside it.
void Format_Select_Label(char* out, size_t size, const char* name, int text) {
  // The text-table entry is used as a format string, fed with the select's digit. For example,
  // "S3" gives 3.
  snprintf(out, size, Get_Text(text), name[1] - '0');
}
void Note_Select_Label(const char* name, int text) {
  char label[64];
  Format_Select_Label(label, sizeof label, name, text);
  Note_Field_Label(Condition_Field_Number(name), label);
}
void Put_Select_Close() { fputs("   </select>\r\n", stdout); }

// A select not taken: its label ahead of it, as the line at the top names
// it (its row has no caption of its own); its note follows (Put_Select_Note).
void Put_Select_Caption(const char* name, int text) {
  // A caption is printed only for a field that Refused_Text reports something for. A select that
  // was taken gets no caption.
  if (!Refused_Text(Condition_Field_Number(name))) return;
  char label[64];
  Format_Select_Label(label, sizeof label, name, text);
  printf("   <span class=\"refused\">%s:</span>\r\n", label);
}
void Put_Select_Note(const char* name) { Put_Refusal_Note(Condition_Field_Number(name)); }

// The option values are 0 for AND and 1 for OR. Apply_Condition_Field accepts only these two.
void Put_Operator_Select(const char* name, uint8_t value) {
  Note_Select_Label(name, TEXT_FIELD_LINK);
  Put_Select_Caption(name, TEXT_FIELD_LINK);
  Put_Select_Open(name);
  Put_Option(value == 0, 0, Get_Text(TEXT_AND));
  Put_Option(value == 1, 1, Get_Text(TEXT_OR));
  Put_Select_Close();
}

void Put_Group_Heading(unsigned group) {
  printf(" <tr height=25 style=\"background-color:#bbbbbb\">\r\n  <td id=bb12l colspan=5>%s %u</td>\r\n </tr>\r\n",
         Get_Text(TEXT_GROUP), group);
}

void Put_Condition_Row(const CombinationCondition& c, unsigned n) {
  // The three select names share the condition's digit. For example, n = 2 gives S2, M2 and I2,
  // which Condition_Field_Number and Apply_Condition_Field read back.
  char s[3] = {'S', static_cast<char>('0' + n), 0}, m[3] = {'M', s[1], 0}, i[3] = {'I', s[1], 0};
  printf(" <tr height=25 style=\"background-color:#cccccc\">\r\n  <td id=bb12l>%s</td>\r\n  <td></td>\r\n",
         Get_Text(TEXT_IF));
  Print_Condition_Select(c.unit, c.number, c.state, s, m, i);
  fputs(" </tr>\r\n", stdout);
}

void Put_Operator_Row(const char* name, uint8_t value) {
  printf(" <tr height=25 style=\"background-color:#cccccc\">\r\n  <td id=bb12l>%s</td>\r\n  <td></td>\r\n"
         "  <td colspan=3>\r\n",
         Get_Text(TEXT_LINK));
  Put_Operator_Select(name, value);
  Put_Select_Note(name);
  fputs("  </td>\r\n </tr>\r\n", stdout);
}

// Condition n (1..4) of entry; null for another number.
CombinationCondition* Condition_Of(Combination& entry, char n) {
  switch (n) {
    case '1': return &entry.condition1;
    case '2': return &entry.condition2;
    case '3': return &entry.condition3;
    case '4': return &entry.condition4;
    default: return nullptr;
  }
}

}  // namespace

void Print_Form_Page_Start(const char* heading, const char* target) {
  char url[48];
  Print_Cgi_Header();
  // The home link is a fixed query followed by the user slot as two digits and the session as ten
  // digits.
  snprintf(url, sizeof url, "nrvstatus.cgi?1000101%.2u%.10u", static_cast<unsigned>(request_user_slot),
           request_session);
  Print_Page_Head(120, url, "#000000", 18, heading, 10, nullptr, target != nullptr);
  if (target) {
    printf("<form action=/%s method=post>\r\n", target);
    // The form stamp opens only when a form is opened. Print_Form_Page_End closes it with
    // Stamp_Form_Close.
    Stamp_Form_Open(Config_Field_Live, Config_Print_Context());
  }
}

void Print_Form_Page_End(FormButtons buttons) {
  fputs("</table>\r\n<br>\r\n", stdout);
  // Refusals not already shown beside their fields are listed ahead of the buttons.
  Print_Refusals_Left();
  if (buttons != FORM_NO_BUTTONS) {
    printf("<input type=submit name=\"ok\" title=\"%s\" value=\"%s\">\r\n", Get_Text(636), Get_Text(630));
    // The test button appears only for FORM_SAVE_TEST_BUTTONS. Every other button set except
    // FORM_NO_BUTTONS gets OK and reset only.
    if (buttons == FORM_SAVE_TEST_BUTTONS) {
      printf("<input type=submit name=\"test\" title=\"%s\" value=\"%s\">\r\n", Get_Text(639), Get_Text(633));
    }
    printf("<input type=reset name=\"reset\" title=\"%s\" value=\"%s\">\r\n", Get_Text(641), Get_Text(635));
  }
  Stamp_Form_Close();
  fputs("</form>\r\n</center>\r\n</body>\r\n</html>\r\n", stdout);
}

void Format_Page_Heading(char* out, size_t size, int page_text, unsigned unit) {
  char caption[160];
  Format_Unit_Caption(caption, sizeof caption, unit);
  snprintf(out, size, "%s - %s", Get_Text(page_text), caption);
}

void Format_Config_Link(char* out, unsigned size, const char* program, unsigned page, unsigned unit_field,
                        unsigned sub_field) {
  if (unit_field > LINK_FIELD_MAX) unit_field = LINK_FIELD_MAX;
  if (sub_field > LINK_FIELD_MAX) sub_field = LINK_FIELD_MAX;
  // The query is page, unit field and sub field as two digits each, then the slot and session. For
  // example, the combination page for unit 1, sub 2 links "nrvget.cgi?490603" followed by the slot
  // and session.
  snprintf(out, size, "%s?%.2u%.2u%.2u%.2u%.10u", program, page, unit_field, sub_field,
           static_cast<unsigned>(request_user_slot), request_session);
}

void Print_Back_Home_Cells(const char* back_url, unsigned columns) {
  char home[48];
  snprintf(home, sizeof home, "nrvstatus.cgi?1000101%.2u%.10u", static_cast<unsigned>(request_user_slot),
           request_session);
  printf("  <td colspan=%u>", columns);
  // The head cell is narrow: a word, as the home link has, with the way as its title.
  Put_Way_Back(back_url, TEXT_NAV_CONFIG, home, TEXT_NAV_BACK_CONFIG);
  fputs("</td>\r\n", stdout);
}

void Print_Condition_Select(unsigned unit, unsigned sensor, uint8_t state, const char* s_name, const char* m_name,
                            const char* i_name) {
  Note_Select_Label(s_name, TEXT_FIELD_CONDITION);
  fputs("  <td>\r\n", stdout);
  Put_Select_Caption(s_name, TEXT_FIELD_CONDITION);
  Put_Select_Open(s_name);
  Put_Option(unit == 0, 0, Get_Text(TEXT_NO_CONDITION));
  // The list of active inputs ends at the first entry whose unit is 0.
  for (const ActiveInput& input : cgi_image.active_inputs) {
    if (input.unit == 0) break;
    // Only what a selector byte can name: units 1..4, sensors 1..39.
    if (!Config_Unit_Ok(input.unit - 1u) || input.message == 0 || input.message >= SELECTOR_SENSORS) continue;
    printf("   <option %s value=\"%.2X\">", Selected(input.unit == unit && input.message == sensor),
           input.unit * SELECTOR_SENSORS + input.message);
    Put_Html_Field(input.label, sizeof input.label);
    // Sensors are numbered from 1, so the message text of sensor m is entry m − 1.
    Put_Html_Field(cgi_image.unit_config[input.unit - 1].message_text[input.message - 1], CONFIG_TEXT_SIZE - 1);
    fputs("</option>\r\n", stdout);
  }
  for (unsigned i = 1; i <= SCHEDULES; i++) {
    printf("   <option %s value=\"%.2X\">%s %u</option>\r\n", Selected(unit == SCHEDULE_UNIT && sensor == i),
           SCHEDULE_SELECTOR + i, Get_Text(TEXT_SCHEDULE), i);
  }
  Put_Select_Close();
  // The condition's three selects are one entry: its note stands under the first.
  Put_Select_Note(s_name);
  fputs("  </td>\r\n  <td>\r\n", stdout);
  Put_Select_Open(i_name);
  // Only the negate bit picks the option here, whatever the state's low bits hold.
  Put_Option(!(state & NEGATE_BIT), 0, Get_Text(TEXT_IS));
  Put_Option(state & NEGATE_BIT, 1, Get_Text(TEXT_IS_NOT));
  Put_Select_Close();
  fputs("  </td>\r\n  <td>\r\n", stdout);
  Put_Select_Open(m_name);
  for (unsigned s = STATE_FIRST; s <= STATE_LAST; s++) {
    // The state is masked first, so a negated state still selects its own option.
    Put_Option((state & ~NEGATE_BIT) == s, s, Get_Text(TEXT_STATE_BASE + static_cast<int>(s)));
  }
  Put_Select_Close();
  fputs("  </td>\r\n", stdout);
}

void Print_Condition_Rows(const Combination& entry) {
  Put_Group_Heading(1);
  Put_Condition_Row(entry.condition1, 1);
  // L1 links conditions 1 and 2, L3 links the two groups, and L2 links conditions 3 and 4.
  // Apply_Condition_Field maps the digit 1, 2 or 3 to operator_12, operator_34 or operator_pairs.
  Put_Operator_Row("L1", entry.operator_12);
  Put_Condition_Row(entry.condition2, 2);
  printf(" <tr height=25 style=\"background-color:#bbbbbb\">\r\n  <td id=bb12c colspan=5>%s 1 \r\n",
         Get_Text(TEXT_GROUP_1));
  Put_Operator_Select("L3", entry.operator_pairs);
  printf(" %s ", Get_Text(TEXT_GROUP_2));
  Put_Select_Note("L3");
  fputs("</td>\r\n </tr>\r\n", stdout);
  Put_Group_Heading(2);
  Put_Condition_Row(entry.condition3, 3);
  Put_Operator_Row("L2", entry.operator_34);
  Put_Condition_Row(entry.condition4, 4);
}

bool Apply_Condition_Field(Combination& entry, const char* name, const char* value) {
  // A name of any other length is left to the caller. Apply_Combination_Field then tries it as the
  // result select "RE".
  if (strlen(name) != 2) return false;
  uint8_t h = 0;
  bool valid = Form_Hex_Pair(value, &h);
  if (name[0] == 'L') {
    uint8_t* const operators[3] = {&entry.operator_12, &entry.operator_34, &entry.operator_pairs};
    if (name[1] < '1' || name[1] > '3') return false;
    // An L value that is not a hex pair of 0 or 1 is still consumed (true), but nothing is stored.
    if (valid && h <= 1) *operators[name[1] - '1'] = h;
    return true;
  }
  CombinationCondition* c = Condition_Of(entry, name[1]);
  if (!c) return false;
  switch (name[0]) {
    case 'S':
      if (!valid) break;
      if (h == 0) {
        c->unit = 0, c->number = 0;
      } else if (h > SELECTOR_SENSORS && h < SELECTOR_SENSORS * (UNIT_COUNT + 1) && h % SELECTOR_SENSORS) {
        c->unit = h / SELECTOR_SENSORS, c->number = h % SELECTOR_SENSORS;
      } else if (h > SCHEDULE_SELECTOR && h <= SCHEDULE_SELECTOR + SCHEDULES) {
        c->unit = SCHEDULE_UNIT, c->number = h - SCHEDULE_SELECTOR;
      }
      break;
    case 'I':
      // Only the negate bit changes, so the chosen state survives.
      if (valid) c->state = h ? (c->state | NEGATE_BIT) : (c->state & ~NEGATE_BIT);
      break;
    case 'M':
      // The negate bit is kept. For example, state 0x85 posted with M = 0x0A becomes 0x8A.
      if (valid && h >= STATE_FIRST && h <= STATE_LAST) c->state = h | (c->state & NEGATE_BIT);
      break;
    // Any other letter, such as "X1", is not a condition field, and false passes it back to the
    // caller.
    default:
      return false;
  }
  return true;
}

unsigned Condition_Field_Number(const char* name) {
  if (strcmp(name, "RE") == 0) return RESULT_FIELD;
  // Only digits 1..4 name a condition. For a link, L4 yields 0, as does any letter other than S,
  // I, M or L.
  if (strlen(name) != 2 || name[1] < '1' || name[1] > '4') return 0;
  const unsigned n = static_cast<unsigned>(name[1] - '0');
  switch (name[0]) {
    case 'S':
    case 'I':
    case 'M': return CONDITION_FIELD_FIRST + n;
    case 'L': return n <= 3 ? LINK_FIELD_FIRST + n : 0;
    default: return 0;
  }
}

bool Form_Hex_Pair(const char* value, uint8_t* out) {
  // Exactly two characters are required, and a negative result from Hex_Pair_Value means the text
  // is not a hex pair.
  const int v = strlen(value) == 2 ? Hex_Pair_Value(value) : -1;
  if (v < 0) return false;
  *out = static_cast<uint8_t>(v);
  return true;
}

bool Form_Open() {
  if (!Cgi_Read_Request()) return false;
  // The pair cursor is reset so that the pairs are read from the first one.
  form_cursor = 0;
  return true;
}

bool Decode_Form_Pair() {
  // A name that cannot be decoded drops the pair without a refusal. A value that cannot be decoded
  // is refused with REFUSED_NUL, but only when the name carries a field number.
  if (!Url_Decode(form_name)) return false;
  if (Url_Decode(form_value)) return true;
  const long field = Form_Field_Number(form_name);
  if (field >= 0) Refuse_Field(static_cast<unsigned>(field), REFUSED_NUL, form_value);
  return false;
}

void Apply_Form_Pairs(unsigned target, void (*apply)(unsigned, const char*, const char*),
                      bool (*is_field)(unsigned n)) {
  // The cursor is reset so that every pair reaches apply, even if pairs were read after Form_Open.
  form_cursor = 0;
  while (Cgi_Next_Pair()) {
    if (Decode_Form_Pair()) apply(target, form_name, form_value);
  }
  // When is_field is given, the pair left in form_name and form_value after the loop is decoded
  // again. If is_field accepts its field, its value must equal the field's shown text, or it is
  // refused with REFUSED_LAST.
  if (!is_field || !Decode_Form_Pair()) return;
  const long n = Form_Field_Number(form_name);
  if (n < 0 || !is_field(static_cast<unsigned>(n))) return;
  const char* shown = Shown_Field_Text(static_cast<unsigned>(n));
  if (!shown || strcmp(shown, form_value) != 0) Refuse_Field(static_cast<unsigned>(n), REFUSED_LAST, form_value);
}

void Refuse_Page() {
  Print_No_Rights_Page();
  // Setting page_printed makes Print_Combination_Page return at once, so no second page follows
  // the refusal.
  page_printed = true;
}
