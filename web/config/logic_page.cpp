// Pages 51 and 71: the four logic entries and the ten shutdown servers of
// each group, for the administrator only. The test button only raises
// test_request of the pages' client slot.
#include <cstdio>
#include <cstring>

#include "common/client_slot.h"
#include "common/ip_address.h"
#include "common/allowed_chars.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_table.h"
#include "web/common/cgi_attach.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"
#include "web/config/access_pages.h"
#include "web/config/config_html.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"
#include "web/common/form_refusals.h"
#include "web/config/unit_apply.h"

namespace {

constexpr unsigned FIELD_GROUP = 21;
constexpr long FIELD_NAME = 2000, FIELD_ADDRESS = 2010, FIELD_PORT = 2020, FIELD_DELAY = 2030, FIELD_ENABLED = 2040,
               FIELD_END = 2050;
constexpr unsigned NAME_LENGTH_MAX = SHUTDOWN_NAME_SIZE - 1;
constexpr unsigned ADDRESS_LENGTH_MAX = 15;
constexpr int64_t NUMBER_MAX = 9999;  // port and delay: four digits
constexpr int64_t BOX_VALUE_MAX = 0xFFFF;  // a 16-bit value, of which the low bit is the box
constexpr unsigned GROUP_TAB_COLUMNS = 11;
constexpr int TEXT_HEADING = 621, TEXT_SHUTDOWN = 616, TEXT_SERVERS = 617;
// The server table's columns of fields: name, address, port, delay.
constexpr int COLUMN_TEXTS[4] = {618, 619, 620, 122};

bool Is_Admin() { return Config_Is_Admin(cgi_image.general_settings.web_mode, request_user_slot); }

bool Group_Has_Server(unsigned g) {
  for (const ShutdownServer& s : cgi_image.shutdown_servers[g]) {
    if (s.enabled) return true;
  }
  return false;
}

void Put_Group_Tabs(unsigned shown) {
  printf("<table width=660 cellpadding=0>\r\n <colgroup>\r\n  <col span=%u width=60>\r\n </colgroup>\r\n"
         " <tr class=\"item\">\r\n",
         GROUP_TAB_COLUMNS);
  for (unsigned i = 0; i < SHUTDOWN_GROUPS; i++) {
    const char* tab_class = i == shown ? (Group_Has_Server(i) ? "class=\"active_big_ok\"" : "class=\"active_big_info\"")
                                       : (Group_Has_Server(i) ? "class=\"nactive_big_ok\"" : "class=\"nactive_big_info\"");
    printf("  <td %s><a href=\"nrvget.cgi?5101%.2u%.2u%.10u\" title=\"%s\">%u</a></td>\r\n", tab_class, i + 1,
           static_cast<unsigned>(request_user_slot), request_session, Get_Text(TEXT_SHUTDOWN), i + 1);
  }
  printf("  <td colspan=%u></td>\r\n </tr>\r\n</table>\r\n", GROUP_TAB_COLUMNS - SHUTDOWN_GROUPS);
}

void Put_Text_Input(long field, unsigned size, const char* text, unsigned n, const char* label) {
  printf("  <td><input type=text name=\"p%.4lu\" size=%u maxlength=%u value=\"", static_cast<unsigned long>(field),
         size, size);
  Put_Field_Text(static_cast<unsigned>(field), text, n, label);
  fputs("\">", stdout);
  Put_Refusal_Note(static_cast<unsigned>(field));
  fputs("</td>\r\n", stdout);
}

void Put_Server_Row(const ShutdownServer& s, unsigned k) {
  // Each field is named by its column and server, as a refused one is listed.
  char label[4][64];
  for (unsigned c = 0; c < 4; c++) snprintf(label[c], sizeof label[c], "%s %u", Get_Text(COLUMN_TEXTS[c]), k + 1);
  printf(" <tr height=25 style=\"background-color:#cccccc\">\r\n  <td id=bb12c>%u</td>\r\n", k + 1);
  Put_Text_Input(FIELD_NAME + k, NAME_LENGTH_MAX, s.name, NAME_LENGTH_MAX, label[0]);
  Put_Text_Input(FIELD_ADDRESS + k, ADDRESS_LENGTH_MAX, s.address, ADDRESS_LENGTH_MAX, label[1]);
  printf("  <td><input type=text name=\"p%.4lu\" size=4 maxlength=4 value=\"",
         static_cast<unsigned long>(FIELD_PORT + k));
  Put_Field_Number(FIELD_PORT + k, s.port, label[2]);
  fputs("\">", stdout);
  Put_Refusal_Note(FIELD_PORT + k);
  printf("</td>\r\n  <td><input type=text name=\"p%.4lu\" size=4 maxlength=4 value=\"",
         static_cast<unsigned long>(FIELD_DELAY + k));
  Put_Field_Number(FIELD_DELAY + k, s.delay, label[3]);
  fputs("\">s", stdout);
  Put_Refusal_Note(FIELD_DELAY + k);
  printf("</td>\r\n  <td><input type=checkbox name=\"p%.4lu\" %s value=1></td>\r\n </tr>\r\n",
         static_cast<unsigned long>(FIELD_ENABLED + k), s.enabled ? "checked" : "");
}

bool Server_Field(unsigned n) { return n >= FIELD_NAME && n < FIELD_END; }

// A port or delay: a number of at most four digits that differs from the
// stored one; a decimal one by its whole part, as in every whole-number field.
bool Take_Number(unsigned field, const char* value, uint16_t* stored) {
  int64_t v = 0;
  if (!Take_Whole_Number(field, value, 0, NUMBER_MAX, &v, true) || v == *stored) return false;
  *stored = static_cast<uint16_t>(v);
  return true;
}

// A server field p2000..p2049 of entry k; true when it changed the server.
bool Apply_Server_Field(ShutdownServer& s, long n, const char* value) {
  // A row of the table is judged whole: another post's change to it since makes this one stale.
  Cgi_Judge_Field(&s, sizeof s);
  const size_t length = strlen(value);
  int64_t v = 0;
  switch (n / 10 * 10) {
    case FIELD_NAME:
      // Only the boxes this form posts stay enabled: the name comes first in each row.
      s.enabled = 0;
      if (strncmp(value, s.name, SHUTDOWN_NAME_SIZE) == 0) return false;
      if (!Take_Text_Check(static_cast<unsigned>(n), value, NAME_LENGTH_MAX, false)) return false;
      memset(s.name, 0, sizeof s.name);
      Copy_Filtered_Text(s.name, value, NAME_LENGTH_MAX, false);
      return true;
    case FIELD_ADDRESS:
      if (length <= ADDRESS_LENGTH_MAX && strncmp(value, s.address, ADDRESS_LENGTH_MAX) == 0 &&
          s.address[ADDRESS_LENGTH_MAX] == 0)
        return false;
      if (length > ADDRESS_LENGTH_MAX || !Check_Ip_Address(value, true)) {
        Refuse_Field(static_cast<unsigned>(n), REFUSED_ADDRESS, value);
        return false;
      }
      // The byte after 15 characters ends the text.
      memset(s.address, 0, ADDRESS_LENGTH_MAX + 1);
      memcpy(s.address, value, length);
      return true;
    case FIELD_PORT:
    case FIELD_DELAY:
      return Take_Number(static_cast<unsigned>(n), value, n / 10 * 10 == FIELD_PORT ? &s.port : &s.delay);
    default:
      if (!Take_Whole_Number(static_cast<unsigned>(n), value, 0, BOX_VALUE_MAX, &v)) return false;
      s.enabled = static_cast<uint8_t>(v & 1);
      return true;
  }
}

}  // namespace

void Print_Logic_Page(unsigned unit, unsigned sub) {
  if (page_printed) return;
  const unsigned g = sub & 3;
  if (!Is_Admin()) return Refuse_Page();
  char target[48];
  Format_Config_Link(target, sizeof target, "nrvget.cgi", 71, (Config_Unit_Ok(unit) ? unit : 0) + 5, g + 1);
  Print_Form_Page_Start(Get_Text(TEXT_HEADING), target);
  // The page belongs to no unit: its way back is the overview.
  char home[48];
  snprintf(home, sizeof home, "nrvstatus.cgi?1000101%.2u%.10u", static_cast<unsigned>(request_user_slot),
           request_session);
  fputs("<p class=\"nav\">", stdout);
  Put_Way_Back(nullptr, 0, home);
  fputs("</p>\r\n", stdout);
  Put_Group_Tabs(g);
  printf("<table width=660 cellpadding=0>\r\n <colgroup>\r\n  <col width=170>\r\n  <col width=10>\r\n"
         "  <col width=240>\r\n  <col width=80>\r\n  <col width=160>\r\n </colgroup>\r\n"
         " <tr height=5>\r\n  <td colspan=5><input type=\"hidden\" name=\"p%.3u\" value=\"%u\"></td>\r\n </tr>\r\n",
         FIELD_GROUP, g);
  Print_Condition_Rows(cgi_image.combination_logic[g]);
  printf(" <tr height=25>\r\n  <td colspan=5><b>%s</b></td>\r\n </tr>\r\n</table>\r\n", Get_Text(TEXT_SERVERS));
  printf("<table width=660 cellpadding=0>\r\n <tr height=25 style=\"background-color:#bbbbbb\">\r\n  <td></td>\r\n"
         "  <td id=bb12l>%s</td>\r\n  <td id=bb12l>%s</td>\r\n  <td id=bb12l>%s</td>\r\n  <td id=bb12l>%s</td>\r\n"
         "  <td id=bb12l>%s</td>\r\n </tr>\r\n",
         Get_Text(COLUMN_TEXTS[0]), Get_Text(COLUMN_TEXTS[1]), Get_Text(COLUMN_TEXTS[2]), Get_Text(COLUMN_TEXTS[3]),
         Get_Text(1047));
  for (unsigned k = 0; k < SHUTDOWN_SERVERS_PER_GROUP; k++) Put_Server_Row(cgi_image.shutdown_servers[g][k], k);
  Print_Form_Page_End(cgi_image.general_settings.web_mode == WEB_MODE_FULL ? FORM_SAVE_TEST_BUTTONS : FORM_NO_BUTTONS);
}

void Apply_Logic_Post(unsigned unit, unsigned sub) {
  combinations_dirty = 0;
  current_item = NO_ITEM;
  if (!Is_Admin() || cgi_image.general_settings.web_mode != WEB_MODE_FULL) return Refuse_Page();
  if (!Form_Open()) return;
  // The test button applies nothing: it only asks for a test run.
  bool more = true;
  while (more) {
    more = Cgi_Next_Pair();
    if (strcmp(form_name, "test") == 0) {
      if (shared_segment) Shm_Put_Byte(&shared_segment->client_slots[SLOT_CGI].test_request, 1);
      Cgi_Note_Request_Sent();
      return;
    }
  }
  // The page as it stood before the post: a refused entry is named by its field.
  if (Begin_Field_Capture()) {
    Print_Logic_Page(unit, sub);
    End_Field_Capture();
  }
  if (Config_Refuse_Stale_Post(nullptr, unit, sub, nullptr)) return;
  Apply_Form_Pairs(sub, Apply_Logic_Field, Server_Field);
}

void Apply_Logic_Field(unsigned g, const char* name, const char* value) {
  if (g >= SHUTDOWN_GROUPS) {
    // A group past the four: nothing of the post has a place to go.
    const long field = name[0] == 'p' ? Posted_Field_Number(name, value) : Condition_Field_Number(name);
    if (field > 0) Refuse_Field(static_cast<unsigned>(field), REFUSED_GONE, value);
    return;
  }
  if (name[0] != 'p') {
    if (Condition_Field_Number(name)) Note_Form_Field();
    // Every other name marks the tables, as the form always carries the selects.
    combinations_dirty = 1;
    Apply_Condition_Field(cgi_image.combination_logic[g], name, value);
    return;
  }
  long n = Posted_Field_Number(name, value);
  if (n < FIELD_NAME || n >= FIELD_END) return;
  Note_Form_Field();
  if (Apply_Server_Field(cgi_image.shutdown_servers[g][n % 10], n, value)) combinations_dirty = 1;
}
