#include "web/status/status_request.h"

#include <cstdio>
#include <cstring>

#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/cgi_pages.h"
#include "web/common/cgi_query.h"
#include "web/common/web_rights.h"
#include "web/status/status_dispatch.h"
#include "web/status/status_render.h"

bool users_dirty;
bool set_requests_dirty;
bool unit_config_dirty;
uint8_t rights_level;

namespace {

// Regions a status request may change.
constexpr RegionSet WRITTEN_REGIONS = Region_Bit(REGION_UNIT_CONFIG) | Region_Bit(REGION_SET_REQUESTS) |
                                      Region_Bit(REGION_USER_TABLE) | Region_Bit(REGION_ADMIN_SESSION) |
                                      Region_Bit(REGION_SESSIONS);

const uint8_t QUERY_WIDTHS[] = {3, 2, 2, 2, 10};

constexpr uint8_t CLIENT_CMD_CLEAR_BASE = 100;  // + user slot: 101..116 a user, 117 the administrator

void Write_Clear_Command() {
  Shm_Put_Byte(&shared_segment->client_slots[SLOT_CGI].client_command,
               static_cast<uint8_t>(CLIENT_CMD_CLEAR_BASE + request_user_slot));
}

void Print_Refusal() {
  printf("Content-Type: text/html\n\n");
  Print_Info_Page(TEXT_NO_RIGHTS);
}

}  // namespace

void Status_Read_Snapshot(unsigned page) { Cgi_Read_Image(Status_Page_Reads(page)); }

void Status_Write_Back(unsigned unit) {
  CgiMark marks[3];
  int n = 0;
  if (unit_config_dirty && Unit_Is_Bus(unit)) {
    cgi_image.unit_config[unit].changed = 1;
    marks[n++] = {Cgi_Offset(&cgi_image.unit_config[unit].changed), 1};
  }
  if (users_dirty) {
    cgi_image.user_table.changed = 1;
    marks[n++] = {Cgi_Offset(&cgi_image.user_table.changed), 1};
    marks[n++] = {Cgi_Offset(&cgi_image.client_slots[SLOT_CGI].users_changed), 1};
  }
  Cgi_Write_Back(WRITTEN_REGIONS, marks, n);
  users_dirty = false;
  set_requests_dirty = false;
  unit_config_dirty = false;
}

bool Form_Has_Button(const char* button) {
  // A POST body can be read once; later searches look at what was read.
  static int form_read = -1;
  if (form_read < 0) form_read = Cgi_Read_Request();
  if (!form_read) return false;
  form_cursor = 0;
  return strstr(form_buffer, button) != nullptr;
}

void Request_Clear_Alarms(unsigned page, unsigned unit, unsigned index) {
  if (cgi_image.general_settings.web_mode != WEB_MODE_FULL) {
    Print_Refusal();
    return;
  }
  Write_Clear_Command();
  Page_Render(page, unit, index, 1);
}

bool Request_Clear_Alarms_Quiet(unsigned page, unsigned unit, unsigned index) {
  (void)page;
  (void)unit;
  (void)index;
  if (cgi_image.general_settings.web_mode != WEB_MODE_FULL) {
    Print_Refusal();
    return false;
  }
  Write_Clear_Command();
  return true;
}

int Status_Serve(int argc, char** argv) {
  if (argc != 2) {
    Print_Error_Page("Missing parameter...", argc);
    return 1;
  }
  uint64_t f[5];
  if (!Cgi_Query_Fields(argv[1], QUERY_WIDTHS, 5, f)) return 1;
  StatusQuery query = Status_Cut_Query(f);
  Status_Read_Snapshot(query.page);
  Cgi_Set_Time_Zone();
  request_user_slot = query.user_slot;
  request_session = query.session;
  if (!Status_Unit_Allowed(query.page, query.unit)) {
    Print_Error_Page(Get_Text(TEXT_PAGE_UNKNOWN), static_cast<int>(query.page));
  } else if (!Check_Session(query.page)) {
    Print_Wrong_User_Page(SESSION_STATE_WRONG_USER, 11);
  } else {
    Status_Dispatch(query.page, query.unit, query.index);
  }
  if (sessions_changed || users_dirty || set_requests_dirty || unit_config_dirty) Status_Write_Back(query.unit);
  fflush(stdout);
  return 0;
}
