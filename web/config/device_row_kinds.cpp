/*
 * Prints the rows of the unit page's three-column form table to stdout. Each row is an empty first
 * cell, a bold label cell and a value cell, opened by Row_Head and closed by Row_End. The input
 * rows name their field "p" plus at least three digits and fill the value through Put_Field_Text
 * or Put_Field_Number. They then call Put_Refusal_Note, so a field refused by the last post shows
 * its note beside it. The slot helpers read configuration and status from cgi_image, while
 * Module_Select reads the shared segment.
 */
#include "web/config/device_row_kinds.h"
#include "web/common/form_refusals.h"

#include <cstdio>

#include "common/client_slot.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_format.h"
#include "common/text_table.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"
#include "web/config/config_html.h"
#include "web/config/config_rows.h"

namespace device_rows {

namespace {

void Row_Head(const char* colour, const char* label) {
  printf(" <tr height=25 style=\"background-color:%s\">\r\n  <td></td>\r\n  <td id=bb12l>%s</td>\r\n  <td id=bn12l>",
         colour, label);
}

void Row_End() { fputs("</td>\r\n </tr>\r\n", stdout); }

// Appends the unit in bold and the range after label text 1019; for example, the delay row shows s
// and 0...999s.
void Range(const char* unit_text, const char* range_text) {
  printf(" <b>%s</b> <small>[%s: %s]</small>", unit_text, Get_Text(1019), range_text);
}

}  // namespace

void Info_Row(const char* label, const char* value) {
  Row_Head("#cccccc", label);
  fputs(value, stdout);
  Row_End();
}

// A count of zero prints nothing.
void Blank_Rows(unsigned count, unsigned height) {
  for (unsigned i = 0; i < count; ++i) printf(" <tr height=%u>\r\n  <td colspan=3></td>\r\n </tr>\r\n", height);
}

// Always prints three rows: a blank, a one-pixel black rule and another blank, each blank of
// blank_height.
void Line_Rows(unsigned blank_height) {
  Blank_Rows(1, blank_height);
  fputs(" <tr height=1 style=\"background-color:#000000\">\r\n  <td colspan=3></td>\r\n </tr>\r\n", stdout);
  Blank_Rows(1, blank_height);
}

void State_Row(const char* label, const char* colour, const char* value) {
  Row_Head("#cccccc", label);
  printf("<font color=\"%s\">%s</font>", colour, value);
  Row_End();
}

void Text_Row(unsigned field, const char* label, const char* text, unsigned n, unsigned size, unsigned maxlength) {
  Row_Head("#cccccc", label);
  // %.3u pads the field number to three digits, so field 22 becomes p022 and field 112 stays p112.
  printf("<input type=text name=\"p%.3u\" size=%u maxlength=%u value=\"", field, size, maxlength);
  Put_Field_Text(field, text, n, label);
  fputs("\">", stdout);
  Put_Refusal_Note(field);
  Row_End();
}

void Number_Row(unsigned field, const char* label, int32_t value, unsigned size, unsigned maxlength,
                const char* unit_text, const char* range_text) {
  Row_Head("#cccccc", label);
  printf("<input type=text name=\"p%.3u\" size=%u maxlength=%u value=\"", field, size, maxlength);
  Put_Field_Number(field, value, label);
  fputs("\">", stdout);
  Range(unit_text, range_text);
  Put_Refusal_Note(field);
  Row_End();
}

void Decimal_Row(unsigned field, const char* label, int32_t tenths, unsigned size, unsigned maxlength,
                 const char* unit_text, const char* range_text) {
  char value[24];
  // The tenths are turned into text first, so the value takes the text path, bounded by the
  // 24-byte buffer.
  Format_Tenths(value, sizeof value, tenths);
  Row_Head("#cccccc", label);
  printf("<input type=text name=\"p%.3u\" size=%u maxlength=%u value=\"", field, size, maxlength);
  Put_Field_Text(field, value, sizeof value, label);
  fputs("\">", stdout);
  Range(unit_text, range_text);
  Put_Refusal_Note(field);
  Row_End();
}

void Type_Row(unsigned u, unsigned s) {
  // Sensor type names are the text entries from 300 onward, indexed by the slot's type byte.
  Info_Row(Get_Text(1025), Get_Text(300 + cgi_image.unit_config[u].sensor_type[s]));
}

void Name_Row(unsigned u, unsigned s) {
  Text_Row(22, Get_Text(1026), cgi_image.unit_config[u].message_text[s], 20, 20, 20);
}

void Message_Block(unsigned u, unsigned s, bool with_delay) {
  const UnitConfig& c = cgi_image.unit_config[u];
  // The delay row on field 38 appears only when with_delay is set, so the block is one row shorter
  // without it.
  if (with_delay) Number_Row(38, Get_Text(121), c.delay[s], 3, 3, "s", "0...999s");
  Print_Radio_Row("#cccccc", Get_Text(44), 26, c.relay_flag[s], Get_Text(1046), Get_Text(1047));
  Print_Radio_Row("#cccccc", Get_Text(45), 27, c.buzzer_flag[s], Get_Text(1046), Get_Text(1047));
  Print_Radio_Row("#cccccc", Get_Text(46), 28, c.latch_flag[s], Get_Text(47), Get_Text(48));
  Print_Checkbox_Row(c.report_flag[s][0], c.report_flag[s][1], c.report_flag[s][2], c.report_flag[s][3], 29);
  Print_Checkbox_Row_Bits(c.schedule_mask[s]);
  Row_Head("#cccccc", Get_Text(49));
  // The short texts on fields 31 and 37 are limited to 7 characters, both by the input and by the
  // copy of the stored text.
  fputs("<input type=text name=\"p031\" size=7 maxlength=7 value=\"", stdout);
  Put_Field_Text(31, c.short_text_a[s], 7, Get_Text(49));
  printf("\"> <small>%s</small>", Get_Text(50));
  Put_Refusal_Note(31);
  Row_End();
  Row_Head("#cccccc", Get_Text(51));
  fputs("<input type=text name=\"p037\" size=7 maxlength=7 value=\"", stdout);
  Put_Field_Text(37, c.short_text_b[s], 7, Get_Text(51));
  printf("\"> <small>%s</small>", Get_Text(50));
  Put_Refusal_Note(37);
  Row_End();
}

void Combination_Row(unsigned u, unsigned item, const char* text) {
  // The item is printed as item+1, so the 0-based index becomes 1-based in the link to page 49,
  // followed by the user slot and the session.
  printf(" <tr height=50>\r\n  <td></td>\r\n  <td id=bb12l>%s</td>\r\n  <td id=bn12l><input type=button name=\"combi\""
         " value=\"%s\" title=\"%s\" onclick=\"location.href='nrvget.cgi?49%.2u%.2u%.2u%.10u'\">",
         text, Get_Text(1182), Get_Text(215), u + 1, item + 1, static_cast<unsigned>(request_user_slot),
         request_session);
  Row_End();
}

const char* Slot_Colour(unsigned u, unsigned s) {
  return Config_Status_Colour(cgi_image.unit_status[u].message_status[s]);
}

// Status words are the text entries from 240 onward, indexed by the slot's message status.
const char* Slot_Word(unsigned u, unsigned s) { return Get_Text(240 + cgi_image.unit_status[u].message_status[s]); }

bool May_Operate(unsigned u) {
  return Config_May_Operate(cgi_image.user_table, cgi_image.general_settings.web_mode, request_user_slot, u);
}

unsigned Module_Select(unsigned u) {
  // Unlike the other helpers, this reads the selected module from the shared segment rather than
  // from cgi_image, then checks it against the unit's module mask.
  return Power_Module_Shown(cgi_image.unit_config[u].module_mask,
                            Shm_Get_Byte(&shared_segment->set_requests[u][SLOT_CGI].module_select));
}

}  // namespace device_rows
