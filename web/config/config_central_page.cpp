// The central unit's own page: the names of its two internal supply units,
// the supply switches, two texts, and per voltage input its state, name and
// limits, picked by the supply tab bar.
#include <cstdio>

#include "common/text_numbers.h"
#include "common/text_table.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/status_colours.h"
#include "web/common/web_rights.h"
#include "web/config/config_frame.h"
#include "web/common/form_refusals.h"
#include "web/config/config_html.h"
#include "web/config/config_parts.h"

namespace {

// Indices into the text table read through Get_Text; TEXT_STATUS_NAMES is a base to which a
// message status is added, so status 7 reads text 247.
constexpr int TEXT_STATE_LABEL = 30, TEXT_CHOICE_LABEL_A = 44, TEXT_CHOICE_LABEL_B = 45, TEXT_FIELD_LABEL_A = 49,
              TEXT_FIELD_SUFFIX = 50, TEXT_FIELD_LABEL_B = 51, TEXT_CENTRAL_CAPTION = 114, TEXT_HIGH_LABEL = 115,
              TEXT_LOW_LABEL = 116, TEXT_STATUS_NAMES = 240, TEXT_RANGE_LABEL = 1019, TEXT_SUPPLY_CAPTION = 1025,
              TEXT_SUPPLY_NAME_LABEL = 1026, TEXT_CHOICE_0 = 1046, TEXT_CHOICE_1 = 1047, TEXT_HYSTERESIS_LABEL = 1269,
              TEXT_OFFSET_LABEL = 1270;

// Adding the loop index gives the numbers 5 and 6 shown before the two name fields.
constexpr unsigned FIRST_SUPPLY_UNIT = 5;  // unit numbers of the two internal supply units

// Message status shown for a voltage input's state byte.
unsigned Voltage_Status(uint8_t state) {
  // Maps state 4 to status 4, 5 to 7, 6 to 8 and any other byte to 1; the tab bar colours its tabs
  // from the same byte with its own mapping.
  switch (state) {
    case 4: return 4;
    case 5: return 7;
    case 6: return 8;
    default: return 1;
  }
}

void Put_Text_Input(unsigned field, const char* text, unsigned n, const char* label) {
  // A field number is printed with three digits, so field 41 posts as "p041"; size and maxlength
  // are both n.
  printf("<input type=text name=\"p%.3u\" size=%u maxlength=%u value=\"", field, n, n);
  Put_Field_Text(field, text, n, label);
  fputs("\">", stdout);
  Put_Refusal_Note(field);
}

void Put_Row_Head(const char* label) {
  // The third cell is left open for the caller's input and is closed only by Put_Row_End.
  printf(" <tr height=25 style=\"background-color:#cccccc\">\r\n  <td></td>\r\n  <td id=bb12l>%s</td>\r\n"
         "  <td id=bn12l>",
         label);
}

void Put_Row_End() { fputs("</td>\r\n </tr>\r\n", stdout); }

void Put_Text_Row(const char* label, unsigned field, const char* text, unsigned n, const char* suffix) {
  Put_Row_Head(label);
  Put_Text_Input(field, text, n, label);
  printf(" %s", suffix);
  Put_Row_End();
}

// A number field with its unit and the allowed range under it.
void Put_Number_Row(const char* label, unsigned field, int32_t value, unsigned size, const char* suffix,
                    const char* range) {
  Put_Row_Head(label);
  printf("<input type=text name=\"p%.3u\" size=%u maxlength=%u value=\"", field, size, size);
  Put_Field_Number(field, value, label);
  // The range is only printed here; nothing on this page checks the value against it.
  printf("\"> %s (%s %s)", suffix, Get_Text(TEXT_RANGE_LABEL), range);
  Put_Refusal_Note(field);
  Put_Row_End();
}

void Put_Title_Table(const GeneralSettings& settings) {
  char tail[24];
  // Two-digit user slot plus ten-digit session, e.g. slot 3 and session 42 give "030000000042",
  // appended to both link targets below.
  snprintf(tail, sizeof tail, "%.2u%.10u", static_cast<unsigned>(request_user_slot) % 100, request_session);
  // One line: both name fields, and the way back as a word with its way as the title.
  printf("<table width=480 cellpadding=0 class=\"title\">\r\n <tr height=30>\r\n  <td id=bb12l>%s</td>\r\n  <td id=bn12l>",
         Get_Text(TEXT_UNIT_NAME_LABEL));
  for (unsigned i = 0; i < 2; i++) {
    printf("%u ", FIRST_SUPPLY_UNIT + i);
    char label[64];
    // The label names each field, e.g. as "<name text> 5", for where a refusal refers to it.
    snprintf(label, sizeof label, "%s %u", Get_Text(TEXT_UNIT_NAME_LABEL), FIRST_SUPPLY_UNIT + i);
    Put_Text_Input(41 + i, settings.supply_name[i], 10, label);
    fputs(" ", stdout);
  }
  char back[48], home[48];
  snprintf(back, sizeof back, "nrvstatus.cgi?1800501%s", tail);
  snprintf(home, sizeof home, "nrvstatus.cgi?1000101%s", tail);
  fputs("</td>\r\n  <td>", stdout);
  Put_Way_Back(back, TEXT_NAV_BACK, home, TEXT_BACK_TO_STATUS);
  fputs("</td>\r\n </tr>\r\n</table>\r\n", stdout);
}

void Put_Supply_Rows(const GeneralSettings& settings, unsigned s) {
  const SystemState& state = cgi_image.system_state;
  // Status of the selected input only; it picks both the colour and the status name of the state
  // row.
  const unsigned status = Voltage_Status(state.voltage_state[s]);
  Put_Body_Table_Start();
  printf(" <tr height=25 style=\"background-color:#cccccc\">\r\n  <td></td>\r\n  <td id=bb12l>%s</td>\r\n"
         "  <td id=bn12l>Voltage Input</td>\r\n </tr>\r\n",
         Get_Text(TEXT_SUPPLY_CAPTION));
  printf(" <tr height=25 style=\"background-color:#cccccc\">\r\n  <td></td>\r\n  <td id=bb12l>%s</td>\r\n"
         "  <td id=bn12l style=\"color:%s\">%d %s [%s]</td>\r\n </tr>\r\n",
         Get_Text(TEXT_STATE_LABEL), Page_Colour(Status_Colour_Index(status)), static_cast<int>(state.voltage[s]), "V",
         Get_Text(TEXT_STATUS_NAMES + static_cast<int>(status)));
  // The same field numbers 45, 46, 47, 51 and 52 are printed whichever input is selected; the
  // form's target carries s + 1 as its sub field.
  Put_Text_Row(Get_Text(TEXT_SUPPLY_NAME_LABEL), 45, settings.voltage_input_name[s], CONFIG_TEXT_SIZE - 1, "");
  Put_Number_Row(Get_Text(TEXT_HIGH_LABEL), 46, settings.voltage_word_a[s], 3, "V", "0V...255V");
  Put_Number_Row(Get_Text(TEXT_LOW_LABEL), 47, settings.voltage_word_b[s], 3, "V", "0V...255V");
  // Two characters wide, which fits the range's upper bound of 10.
  Put_Number_Row(Get_Text(TEXT_HYSTERESIS_LABEL), 51, settings.words_548[s], 2, "%", "1...10%");
  Put_Number_Row(Get_Text(TEXT_OFFSET_LABEL), 52, settings.words_572[s], 3, "V", "-20...20V");
  Put_Spacer_Row("#cccccc");
}

}  // namespace

void Print_Central_Unit_Page(unsigned unit, unsigned sub) {
  const GeneralSettings& settings = cgi_image.general_settings;
  // An input rejected by Supply_Sensor_Ok falls back to 0, so the tab bar and rows then show the
  // first input.
  const unsigned s = Supply_Sensor_Ok(sub) ? sub : 0;
  char target[48];
  // Because this target starts with "nrvstatus.cgi?100", Print_Page_Head also prints the note that
  // the page returns to the overview after its 120 seconds.
  snprintf(target, sizeof target, "nrvstatus.cgi?1000101%.2u%.10u", static_cast<unsigned>(request_user_slot) % 100,
           request_session);
  Print_Page_Head(120, target, "#000000", 18, Get_Text(TEXT_CENTRAL_CAPTION), 30, Get_Text(TEXT_NAV_CONFIG));
  // Unit and input are passed 1-based; Config_Field_Live names the fields the form stamp leaves
  // out.
  Put_Post_Form(unit + 1, s + 1, Config_Field_Live);
  Put_Title_Table(settings);
  Put_Body_Table_Start();
  Print_Radio_Row("#cccccc", Get_Text(TEXT_CHOICE_LABEL_A), 43, settings.supply_switch_30, Get_Text(TEXT_CHOICE_0),
                  Get_Text(TEXT_CHOICE_1));
  Print_Radio_Row("#cccccc", Get_Text(TEXT_CHOICE_LABEL_B), 44, settings.supply_switch_31, Get_Text(TEXT_CHOICE_0),
                  Get_Text(TEXT_CHOICE_1));
  Print_Checkbox_Row(settings.supply_switches[0], settings.supply_switches[1], settings.supply_switches[2],
                     settings.supply_switches[3], 48);
  // Fields 49 and 40, each seven characters, share the same suffix text.
  Put_Text_Row(Get_Text(TEXT_FIELD_LABEL_A), 49, settings.text_530, 7, Get_Text(TEXT_FIELD_SUFFIX));
  Put_Text_Row(Get_Text(TEXT_FIELD_LABEL_B), 40, settings.text_538, 7, Get_Text(TEXT_FIELD_SUFFIX));
  // The first body table must be closed here because the tab bar prints a table of its own.
  fputs("</table>\r\n", stdout);
  Print_Tab_Bar_Supply(unit, s, "nrvget.cgi");
  // Opens a second body table, closed by the line after it.
  Put_Supply_Rows(settings, s);
  fputs("</table>\r\n<br>\r\n", stdout);
  // Prints the refusals that no field's note showed.
  Print_Refusals_Left();
  // Without change rights the values are still shown, but no ok or reset button is printed; the
  // form is ended either way so the stamp is closed.
  if (Config_May_Change(cgi_image.user_table, settings.web_mode, request_user_slot, unit)) {
    Put_Ok_Button();
    Put_Reset_Button();
  }
  Put_Form_End();
}
