#include "web/status/status_dispatch.h"

#include "common/shm.h"
#include "common/shm_field.h"
#include "common/unit_type.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "common/vam_request.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_origin.h"
#include "web/common/cgi_pages.h"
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

DispatchKind Kind_Of(unsigned page) {
  if (page == 100 || page == 101) return DISPATCH_RENDER;
  if (page == 102) return DISPATCH_OVERVIEW_CLEAR;
  if ((page >= 110 && page <= 131 && page != 124) || page == 169 || page == 170 || page == 171 || page == 173 ||
      page == 175 || page == 176 || (page >= 200 && page <= 221 && page != 214)) {
    return DISPATCH_UNIT;
  }
  if (page == 172 || page == 174) return DISPATCH_VAM_FORM;
  if (page == 180 || page == 181) return DISPATCH_SUPPLY;
  if (page == 182) return DISPATCH_SUPPLY_CLEAR;
  if (page == STS_PAGE_LED) return DISPATCH_LED;
  if (page >= 250 && page <= 270 && page != 264) return DISPATCH_UNIT_CLEAR;
  return DISPATCH_NONE;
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
  uint32_t bits = Form_Has_Button("led_off=") ? VAM_REQ_LED_OFF : Form_Has_Button("led_on=") ? VAM_REQ_LED_ON : 0;
  // unitbus clears bits of this word in place: never a plain store.
  if (bits) Shm_Set_Word_Bits(&shared_segment->vam_request[unit].flags, bits);
}

// A clear request on a unit page, shown as page shown (or home without a unit).
void Unit_Clear(unsigned page, unsigned shown, unsigned unit, unsigned index, unsigned missing_page) {
  if (Form_Has_Button("clear=")) {
    if (Unit_Missing(unit)) {
      Page_Render(missing_page, unit, index, 1);
    } else if (Request_Clear_Alarms_Quiet(page, unit, index)) {
      Page_Render(shown, unit, index, 1);
    }
    return;
  }
  Page_Render(shown, unit, index, 1);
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

bool Status_Unit_Allowed(unsigned page, unsigned unit) {
  if (Unit_Is_Bus(unit)) return true;
  if (!Unit_Is_Known(unit)) return false;
  return (page >= 100 && page <= 102) || (page >= 180 && page <= 182);
}

void Status_Dispatch(unsigned page, unsigned unit, unsigned index) {
  switch (Kind_Of(page)) {
    case DISPATCH_NONE:
      Print_Error_Page(Get_Text(TEXT_PAGE_UNKNOWN), static_cast<int>(page));
      break;
    case DISPATCH_RENDER:
      Page_Render(page, unit, index, 1);
      break;
    case DISPATCH_OVERVIEW_CLEAR:
      if (Form_Has_Button("clear=")) {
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
        // A refused post has printed its no-rights page already.
        int stored = Vam_Post(unit, index);
        if (!vam_post_refused) Page_Render(page == 172 ? 171 : stored ? 179 : 173, unit, index, 0);
      }
      break;
    case DISPATCH_SUPPLY:
      Page_Render(Supply_Fitted() ? STS_PAGE_SUPPLY : STS_PAGE_OVERVIEW, unit, index, 1);
      break;
    case DISPATCH_SUPPLY_CLEAR:
      if (Form_Has_Button("clear=")) {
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
  Status_Read_Snapshot();
  Cgi_Set_Time_Zone();
  StatusQuery query = Status_Cut_Query(f);
  request_user_slot = query.user_slot;
  request_session = query.session;
  if (!Status_Unit_Allowed(query.page, query.unit)) {
    Print_Error_Page(Get_Text(TEXT_PAGE_UNKNOWN), static_cast<int>(query.page));
  } else if (Cgi_Refuse_Foreign_Post()) {
  } else if (!Check_Session(query.page)) {
    Print_Wrong_User_Page(SESSION_STATE_WRONG_USER, 11);
  } else {
    Status_Dispatch(query.page, query.unit, query.index);
  }
  if (sessions_changed || users_dirty || set_requests_dirty || unit_config_dirty) Status_Write_Back(query.unit);
  fflush(stdout);
  return 0;
}
