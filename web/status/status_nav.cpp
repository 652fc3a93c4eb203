#include "web/status/status_nav.h"

#include <cstdio>

#include "common/text_numbers.h"
#include "common/text_table.h"
#include "common/unit_config.h"
#include "common/unit_type.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_pages.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"
#include "web/status/status_request.h"

namespace {

constexpr unsigned CENTRAL_UNIT = 4;  // nrvget's unit index of the central unit's own page

unsigned shown_page, shown_unit, shown_index;

bool Is_Unit_Page(unsigned page) {
  return (page >= 110 && page <= 131) || (page >= 169 && page <= 179) || (page >= 200 && page <= 221);
}

// The first output of unit that has a combination; -1 for a unit without one.
// The liquid-cooling unit has one combination whatever the item.
int Combination_Item(unsigned unit) {
  if (cgi_image.unit_config[unit].unit_type == UNIT_TYPE_LIQUID_COOLING) return 0;
  const UnitStatus& status = cgi_image.unit_status[unit];
  unsigned count = status.output_count < CONFIG_OUTPUTS ? status.output_count : CONFIG_OUTPUTS;
  for (unsigned j = 0; j < count; j++) {
    switch (status.output_type[j]) {
      case 7: case 8: case 9: case 11: case 18: case 23: case 24: return static_cast<int>(j);
      default: break;
    }
  }
  return -1;
}

// One worded entry; the address is "program?" followed by the fields given
// and the request's user slot and session.
void Put_Entry(const char* id, int text, const char* fields, const char* target = "") {
  printf(" <a href=\"%s%.2u%.10u\" id=\"%s\"%s>%s</a>", fields, static_cast<unsigned>(request_user_slot),
         request_session, id, target, Get_Text(text));
}

void Print_Navigation() {
  const UserTable& users = cgi_image.user_table;
  const uint8_t mode = cgi_image.general_settings.web_mode;
  const unsigned slot = request_user_slot;
  char fields[40];
  fputs("<p class=\"nav\" id=\"nav\">", stdout);
  Put_Entry("home", TEXT_NAV_OVERVIEW, "nrvstatus.cgi?1000101");
  const unsigned u = shown_unit;
  if (Is_Unit_Page(shown_page) && Unit_Is_Bus(u) && Config_May_View(users, mode, slot, u)) {
    // A rack controller is configured on its rack text page, where nrvget
    // would only forward: straight there, without a page between.
    if (cgi_image.unit_config[u].unit_type == UNIT_TYPE_VAM) {
      snprintf(fields, sizeof fields, "nrvstatus.cgi?171%.2u01", u + 1);
    } else {
      snprintf(fields, sizeof fields, "nrvget.cgi?47%.2u01", u + 1);
    }
    Put_Entry("config", TEXT_NAV_CONFIG, fields);
    if (cgi_image.unit_config[u].unit_type == UNIT_TYPE_ACCESS && Config_Holds_Change(users, mode, slot, u)) {
      snprintf(fields, sizeof fields, "nrvget.cgi?48%.2u01", u + 1);
      Put_Entry("access", TEXT_NAV_ACCESS, fields);
    }
    int item = Combination_Item(u);
    if (item >= 0) {
      snprintf(fields, sizeof fields, "nrvget.cgi?49%.2u%.2u", u + 1, static_cast<unsigned>(item) + 1);
      Put_Entry("combinations", TEXT_NAV_COMBINATIONS, fields);
    }
  }
  if (Config_Is_Admin(mode, slot)) Put_Entry("logic", TEXT_NAV_LOGIC, "nrvget.cgi?510101");
  if (Config_May_View(users, mode, slot, CENTRAL_UNIT)) Put_Entry("central", TEXT_NAV_CENTRAL, "nrvget.cgi?470501");
  Put_Entry("signout", TEXT_NAV_SIGN_OUT, "nrvlogin.cgi?0120101", " target=\"_top\"");
  fputs("</p>\n", stdout);
}

}  // namespace

void Nav_Set_Page(unsigned page, unsigned unit, unsigned index) {
  shown_page = page;
  shown_unit = unit;
  shown_index = index;
}

unsigned Nav_Auto_Page(unsigned page) {
  if (page >= 100 && page <= 102) return 101;
  if (page == 180 || page == 181) return 181;
  if (page >= 110 && page <= 131) return page + 90;
  if (page >= 200 && page <= 221) return page;
  if (page == 169) return 198 + UNIT_TYPE_WIRELESS_32;  // the layout switch shows the wireless-32 page
  return 0;
}

bool Place_Navigation(PageLine& line, unsigned code, unsigned, unsigned) {
  if (code == PLACE_NAV_LINE) {
    // Longer than one placeholder's text: printed ahead of its line.
    if (Unit_Is_Known(shown_unit)) Print_Navigation();
    if (status_notice) printf("<p class=\"done\" id=\"done\">%s</p>\n", status_notice);
    Place_Text(line, " ");
    return true;
  }
  if (code != PLACE_NAV_REFRESH) return false;
  Place_Text(line, "<script>var held = false;\r\n");
  Place_Text(line, TYPING_HOLDS_SCRIPT);
  Place_Text(line, BACK_CACHE_SCRIPT);
  Place_Text(line, "</script>");
  unsigned target = Nav_Auto_Page(shown_page);
  if (target == 0 || !Unit_Is_Known(shown_unit)) return true;
  // The unit field keeps its tens digit (the wireless cooling device shown).
  char url[48];
  snprintf(url, sizeof url, "nrvstatus.cgi?%.3u%.2u%.2u%.2u%.10u", target, (sub_selection * 10u + shown_unit + 1) % 100,
           (shown_index + 1) % 100, static_cast<unsigned>(request_user_slot), request_session);
  // The refresh takes the page's place in the history: Back leads to where
  // the operator came from, not to the same page before its refresh.
  Place_Format(line, "\n<noscript><meta http-equiv=\"refresh\" content=\"%u; url=%s\"></noscript>",
               NAV_REFRESH_SECONDS, url);
  Place_Format(line, "\n<script>setTimeout(function () { location.replace(\"%s\"); }, %u);</script>", url,
               NAV_REFRESH_SECONDS * 1000);
  return true;
}
