#include "web/status/status_dispatch.h"

#include "common/shm.h"
#include "common/shm_field.h"
#include "common/unit_type.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "common/vam_request.h"
#include "web/common/cgi_attach.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_origin.h"
#include "web/common/cgi_pages.h"
#include "web/common/cgi_post.h"
#include "web/common/cgi_query.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"
#include "web/status/status_later.h"
#include "web/status/view_vam.h"
#include "web/status/status_render.h"
#include "web/status/status_request.h"

uint8_t sub_selection;

namespace {

enum DispatchKind : uint8_t {
  DISPATCH_NONE,          // error page
  DISPATCH_RENDER,        // the page itself
  DISPATCH_UNIT,          // the unit page, or the redirect home for a lost or missing unit
  DISPATCH_OVERVIEW_CLEAR,
  DISPATCH_VAM_FORM,      // 172, 174
  DISPATCH_SUPPLY,        // 180, 181
  DISPATCH_SUPPLY_CLEAR,  // 182
  DISPATCH_UNIT_CLEAR,    // 250..262, 265..270
  DISPATCH_LED,           // 263
};

// What the images of a status page hold: the session, the zone, the web
// mode and the rights on every page; the units' records on every page that
// shows a unit or may go home to the overview; the CGI slot's set requests
// where the rack pages keep their view or a rack form names the unit.
constexpr RegionSet PAGE_BASE = Region_Bit(REGION_ADMIN_SESSION) | Region_Bit(REGION_SESSIONS) |
                                Region_Bit(REGION_SYSTEM_STATE) | Region_Bit(REGION_GENERAL_SETTINGS) |
                                Region_Bit(REGION_USER_TABLE);
constexpr RegionSet PAGE_UNITS = PAGE_BASE | Region_Bit(REGION_UNIT_STATUS) | Region_Bit(REGION_UNIT_CONFIG);
constexpr RegionSet PAGE_RACK = PAGE_UNITS | Region_Bit(REGION_SET_REQUESTS);

struct StatusPageRange {
  uint16_t first, last;
  DispatchKind kind;
  RegionSet reads;  // what the page and every page it may show instead read
};

// Page numbers outside the table take the error page.
const StatusPageRange status_pages[] = {
    {100, 101, DISPATCH_RENDER, PAGE_UNITS},
    {102, 102, DISPATCH_OVERVIEW_CLEAR, PAGE_UNITS},
    {110, 123, DISPATCH_UNIT, PAGE_UNITS},
    {125, 131, DISPATCH_UNIT, PAGE_UNITS},
    {169, 169, DISPATCH_UNIT, PAGE_UNITS},
    {170, 170, DISPATCH_UNIT, PAGE_RACK},
    {171, 171, DISPATCH_UNIT, PAGE_UNITS},
    {172, 172, DISPATCH_VAM_FORM, PAGE_RACK},
    {173, 173, DISPATCH_UNIT, PAGE_UNITS},
    {174, 174, DISPATCH_VAM_FORM, PAGE_RACK},
    {175, 176, DISPATCH_UNIT, PAGE_UNITS},
    {180, 181, DISPATCH_SUPPLY, PAGE_UNITS},
    {182, 182, DISPATCH_SUPPLY_CLEAR, PAGE_UNITS},
    {200, 213, DISPATCH_UNIT, PAGE_UNITS},
    {215, 221, DISPATCH_UNIT, PAGE_UNITS},
    {250, 262, DISPATCH_UNIT_CLEAR, PAGE_UNITS},
    {263, 263, DISPATCH_LED, PAGE_UNITS},
    {265, 270, DISPATCH_UNIT_CLEAR, PAGE_UNITS},
};

const StatusPageRange error_page = {0, 0, DISPATCH_NONE, PAGE_BASE};

const StatusPageRange& Range_Of(unsigned page) {
  for (const StatusPageRange& r : status_pages) {
    if (page >= r.first && page <= r.last) return r;
  }
  return error_page;
}

bool Unit_Lost(unsigned unit) { return cgi_image.unit_status[unit].unit_state == UNIT_STATE_LOST; }

bool Unit_Missing(unsigned unit) { return cgi_image.unit_config[unit].unit_type == UNIT_TYPE_NONE; }

bool Supply_Fitted() {
  const uint8_t* m = cgi_image.general_settings.supply_monitoring;
  return m[0] == 2 || m[1] == 2;
}

// The rack LEDs: only with full web access and the right to operate the unit.
void Request_Leds(unsigned unit) {
  if (cgi_image.general_settings.web_mode != WEB_MODE_FULL) return;
  bool admin = request_user_slot == SESSION_ADMIN;
  if (!admin && View_Rights_Level(cgi_image.user_table, WEB_MODE_FULL, request_user_slot, unit) < 2) return;
  uint32_t bits = Form_Has_Button("led_off") ? VAM_REQ_LED_OFF : Form_Has_Button("led_on") ? VAM_REQ_LED_ON : 0;
  // unitbus clears bits of this word in place: never a plain store.
  if (!bits) return;
  Shm_Set_Word_Bits(&shared_segment->vam_request[unit].flags, bits);
  Cgi_Note_Request_Sent();
  status_notice = Get_Text(TEXT_RACK_LEDS_SENT);
}

// A clear request on a unit page, shown as page shown (or home without a unit).
void Unit_Clear(unsigned page, unsigned shown, unsigned unit, unsigned index, unsigned missing_page) {
  if (Form_Has_Button("clear")) {
    if (Unit_Missing(unit)) {
      Page_Render(missing_page, unit, index, 1);
    } else if (Request_Clear_Alarms_Quiet(page, unit, index)) {
      Page_Render(shown, unit, index, 1);
    }
    return;
  }
  Page_Render(shown, unit, index, 1);
}

// Requests that write what nrv_main keeps or acts on: the layout switch, the
// clear buttons, the LED buttons and the rack forms.
bool Request_Writes(unsigned page) {
  switch (Range_Of(page).kind) {
    case DISPATCH_UNIT: return page == 169;
    case DISPATCH_OVERVIEW_CLEAR:
    case DISPATCH_SUPPLY_CLEAR:
    case DISPATCH_UNIT_CLEAR: return Form_Has_Button("clear");
    case DISPATCH_LED: return Form_Has_Button("clear") || Form_Has_Button("led_on") || Form_Has_Button("led_off");
    case DISPATCH_VAM_FORM: return true;
    default: return false;
  }
}

void Print_Post_Notice(int text) {
  Print_Cgi_Header();
  Print_Info_Page(text);
}

}  // namespace

StatusQuery Status_Cut_Query(const uint64_t* f) {
  StatusQuery q;
  q.page = static_cast<unsigned>(f[0]);
  q.unit = static_cast<uint8_t>(f[1] % 10 - 1);
  q.sub_selection = static_cast<unsigned>(f[1] / 10);
  q.index = static_cast<uint8_t>(f[2] - 1);
  q.user_slot = static_cast<uint8_t>(f[3]);
  q.session = static_cast<uint32_t>(f[4]);
  sub_selection = static_cast<uint8_t>(q.sub_selection);
  return q;
}

RegionSet Status_Page_Reads(unsigned page) { return Range_Of(page).reads; }

bool Status_Unit_Allowed(unsigned page, unsigned unit) {
  if (Unit_Is_Bus(unit)) return true;
  if (!Unit_Is_Known(unit)) return false;
  return (page >= 100 && page <= 102) || (page >= 180 && page <= 182);
}

void Status_Dispatch(unsigned page, unsigned unit, unsigned index) {
  switch (Range_Of(page).kind) {
    case DISPATCH_NONE:
      Print_Error_Page(Get_Text(TEXT_PAGE_UNKNOWN), static_cast<int>(page));
      break;
    case DISPATCH_RENDER:
      Page_Render(page, unit, index, 1);
      break;
    case DISPATCH_OVERVIEW_CLEAR:
      if (Form_Has_Button("clear")) {
        Request_Clear_Alarms(page, unit, index);
      } else {
        Page_Render(page, unit, index, 1);
      }
      break;
    case DISPATCH_UNIT:
      Page_Render(Unit_Lost(unit) || Unit_Missing(unit) ? unsigned{STS_PAGE_REDIRECT_HOME} : page, unit, index, 1);
      break;
    case DISPATCH_VAM_FORM:
      if (Unit_Lost(unit)) {
        Page_Render(STS_PAGE_REDIRECT_HOME, unit, index, 1);
      } else {
        // A refused post has printed its no-rights page already. Entries not
        // taken are shown on the form, not lost behind the wait page.
        int stored = Vam_Post(unit, index, page == 172);
        unsigned shown = page == 172 ? 171 : stored && Vam_Note_Count() == 0 ? 179 : 173;
        if (!vam_post_refused) Page_Render(shown, unit, index, 0);
      }
      break;
    case DISPATCH_SUPPLY:
      Page_Render(Supply_Fitted() ? STS_PAGE_SUPPLY : STS_PAGE_OVERVIEW, unit, index, 1);
      break;
    case DISPATCH_SUPPLY_CLEAR:
      if (Form_Has_Button("clear")) {
        if (!Supply_Fitted()) {
          Page_Render(STS_PAGE_OVERVIEW, unit, index, 1);
        } else if (Request_Clear_Alarms_Quiet(STS_PAGE_SUPPLY, unit, index)) {
          Page_Render(STS_PAGE_SUPPLY, unit, index, 1);
        }
      } else {
        Page_Render(STS_PAGE_SUPPLY, unit, index, 1);
      }
      break;
    case DISPATCH_UNIT_CLEAR:
      Unit_Clear(page, page - 140, unit, index, STS_PAGE_OVERVIEW);
      break;
    case DISPATCH_LED:
      if (Unit_Lost(unit)) {
        Page_Render(STS_PAGE_REDIRECT_HOME, unit, index, 1);
        break;
      }
      Request_Leds(unit);
      Unit_Clear(page, 123, unit, index, STS_PAGE_REDIRECT_HOME);
      break;
  }
}

int Status_Serve(int argc, char** argv) {
  if (argc != 2) {
    Print_Error_Page("Missing parameter...", argc);
    return 1;
  }
  static const uint8_t widths[] = {3, 2, 2, 2, 10};
  uint64_t f[5];
  if (!Cgi_Query_Fields(argv[1], widths, 5, f)) return 1;
  StatusQuery query = Status_Cut_Query(f);
  Cgi_Post_New_Request();
  Status_Read_Snapshot(query.page);
  Cgi_Set_Time_Zone();
  request_user_slot = query.user_slot;
  request_session = query.session;
  if (!Status_Unit_Allowed(query.page, query.unit)) {
    Print_Error_Page(Get_Text(TEXT_PAGE_UNKNOWN), static_cast<int>(query.page));
  } else if (Cgi_Refuse_Foreign_Post()) {
  } else if (!Check_Session(query.page)) {
    Print_Wrong_User_Page(SESSION_STATE_WRONG_USER, 11);
  } else if (const int refusal = Cgi_Take_Post(Request_Writes(query.page))) {
    Print_Post_Notice(refusal);
  } else {
    Status_Dispatch(query.page, query.unit, query.index);
  }
  const bool needed =
      sessions_changed || users_dirty || set_requests_dirty || unit_config_dirty || Status_Write_Back_Failed();
  if (const int replaced = Cgi_Finish_Post(needed, Status_Write_Back, query.unit)) {
    Cgi_Drop_Page();
    Print_Post_Notice(replaced);
  }
  fflush(stdout);
  return 0;
}
