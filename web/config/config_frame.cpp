/*
 * Prints to stdout the fragments the configuration pages share: a form posting to a target that
 * carries unit, sub field, user slot and session, a three-column body table opened with a grey
 * spacer row, the submit and reset buttons, and the page end. Put_Post_Form opens the form stamp
 * and Put_Form_End closes it, so the two must pair around a page's fields.
 */
#include "web/config/config_frame.h"

#include <cstdint>
#include <cstdio>

#include "common/text_table.h"
#include "web/common/cgi_session.h"
#include "web/common/form_stamp.h"
#include "web/config/config_parts.h"

namespace {
constexpr int TEXT_OK_VALUE = 630, TEXT_RESET_VALUE = 635, TEXT_OK_TITLE = 636, TEXT_RESET_TITLE = 641;
}  // namespace

// The cast to uint8_t comes before the modulo, so 256 wraps to 0 and 120 gives 20; the result is
// always two digits for %.2u.
unsigned Two_Digits(unsigned field) { return static_cast<uint8_t>(field) % 100u; }

void Put_Post_Form(unsigned unit_field, unsigned sub_field, bool (*live)(const char* name)) {
  char target[40];
  snprintf(target, sizeof target, "nrvget.cgi?67%.2u%.2u%.2u%.10u", Two_Digits(unit_field), Two_Digits(sub_field),
           static_cast<unsigned>(request_user_slot) % 100, request_session);
  printf("<form action=/%s method=post>\r\n", target);
  Stamp_Form_Open(live, Config_Print_Context());
}

void Put_Spacer_Row(const char* colour) {
  printf(" <tr height=5 style=\"background-color:%s\">\r\n  <td colspan=3></td>\r\n </tr>\r\n", colour);
}

void Put_Body_Table_Start() {
  fputs("<table width=480 cellpadding=0>\r\n <colgroup>\r\n  <col width=10>\r\n  <col width=200>\r\n"
        "  <col width=270>\r\n </colgroup>\r\n",
        stdout);
  Put_Spacer_Row("#cccccc");
}

void Put_Button(const char* kind, const char* name, const char* title, const char* value) {
  printf("<input type=%s name=\"%s\" title=\"%s\" value=\"%s\">\r\n", kind, name, title, value);
}

void Put_Ok_Button() { Put_Button("submit", "ok", Get_Text(TEXT_OK_TITLE), Get_Text(TEXT_OK_VALUE)); }

void Put_Reset_Button() { Put_Button("reset", "reset", Get_Text(TEXT_RESET_TITLE), Get_Text(TEXT_RESET_VALUE)); }

void Put_Form_End() {
  Stamp_Form_Close();
  fputs("</form>\r\n</center>\r\n</body>\r\n</html>\r\n", stdout);
}
