#include "web/status/status_request.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "web/common/cgi_attach.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_post.h"
#include "web/common/cgi_session.h"
#include "web/common/cgi_pages.h"
#include "web/common/cgi_query.h"
#include "web/common/web_rights.h"
#include "web/status/status_dispatch.h"
#include "web/status/status_render.h"
#include "web/common/cgi_pages.h"

bool users_dirty;
bool set_requests_dirty;
bool unit_config_dirty;
uint8_t rights_level;
const char* status_notice;

namespace {

// Regions a status request may change.
constexpr RegionSet WRITTEN_REGIONS = Region_Bit(REGION_UNIT_CONFIG) | Region_Bit(REGION_SET_REQUESTS) |
                                      Region_Bit(REGION_USER_TABLE) | Region_Bit(REGION_ADMIN_SESSION) |
                                      Region_Bit(REGION_SESSIONS);

// A POST body can be read once: later searches of the request look at what
// was read (-1: not read yet, 0: no form, 1: read).
int form_read = -1;

// The record files (RECORD_OWED_* bits) this request changed.
uint32_t records_changed;

// A write-back of this request wrote nothing: the post stays refused whole.
bool write_back_failed;

constexpr uint8_t CLIENT_CMD_CLEAR_BASE = 100;  // + user slot: 101..116 a user, 117 the administrator

void Write_Clear_Command() {
  Shm_Put_Byte(&shared_segment->client_slots[SLOT_CGI].client_command,
               static_cast<uint8_t>(CLIENT_CMD_CLEAR_BASE + request_user_slot));
  Cgi_Note_Request_Sent();
  // The daemon clears every unit for the administrator, for a user those it may change.
  status_notice = Get_Text(request_user_slot == SESSION_ADMIN ? TEXT_CLEARED_ALL : TEXT_CLEARED_MAY_CHANGE);
}

void Print_Refusal() {
  Print_Cgi_Header();
  Print_Info_Page(TEXT_NO_RIGHTS);
}

}  // namespace

void Status_Read_Snapshot(unsigned page) {
  Cgi_Read_Image(Status_Page_Reads(page));
  form_read = -1;
  status_notice = nullptr;
  records_changed = 0;
  write_back_failed = false;
  users_dirty = false;
  set_requests_dirty = false;
  unit_config_dirty = false;
}

void Note_Record_Change(uint32_t record) {
  records_changed |= record;
  if (Cgi_Post_Saved_Text(record) == TEXT_POST_OWED) status_notice = Get_Text(TEXT_POST_OWED);
}

namespace {

struct KeptUnit {
  UnitConfig config;
  UnitStatus status;
  SetRequest request;
  bool config_dirty, requests_dirty;
};
KeptUnit kept_unit;

}  // namespace

void Status_Keep_Unit(unsigned unit) {
  kept_unit = {cgi_image.unit_config[unit], cgi_image.unit_status[unit], cgi_image.set_requests[unit][SLOT_CGI],
               unit_config_dirty, set_requests_dirty};
}

void Status_Put_Back_Unit(unsigned unit) {
  cgi_image.unit_config[unit] = kept_unit.config;
  cgi_image.unit_status[unit] = kept_unit.status;
  cgi_image.set_requests[unit][SLOT_CGI] = kept_unit.request;
  unit_config_dirty = kept_unit.config_dirty;
  set_requests_dirty = kept_unit.requests_dirty;
}

const char* Status_Saved_Line() { return Get_Text(Cgi_Post_Saved_Text(records_changed)); }

bool Status_Write_Back_Failed() { return write_back_failed; }

bool Status_Write_Back(unsigned unit) {
  if (write_back_failed) return false;
  CgiMark marks[5];
  int n = 0;
  // A rename's request bytes are stored in place after its name, even when
  // the image held them already: the daemon may have taken an earlier
  // request meanwhile, and a changed-bytes write-back would leave them 0.
  if (set_requests_dirty && Unit_Is_Bus(unit)) {
    SetRequest& request = cgi_image.set_requests[unit][SLOT_CGI];
    for (uint8_t* byte : {&request.name_changed, &request.name_request})
      if (*byte != 0) marks[n++] = {Cgi_Offset(byte), *byte};
  }
  if (unit_config_dirty && Unit_Is_Bus(unit)) {
    cgi_image.unit_config[unit].changed = 1;
    marks[n++] = {Cgi_Offset(&cgi_image.unit_config[unit].changed), 1};
  }
  if (users_dirty) {
    cgi_image.user_table.changed = 1;
    marks[n++] = {Cgi_Offset(&cgi_image.user_table.changed), 1};
    marks[n++] = {Cgi_Offset(&cgi_image.client_slots[SLOT_CGI].users_changed), 1};
  }
  const bool written = Cgi_Write_Back(WRITTEN_REGIONS, marks, n);
  write_back_failed = !written;
  users_dirty = false;
  set_requests_dirty = false;
  unit_config_dirty = false;
  return written;
}

bool Form_Sent() {
  if (form_read < 0) form_read = Cgi_Read_Request();
  form_cursor = 0;
  return form_read;
}

bool Form_Has_Button(const char* button) { return Form_Sent() && Cgi_Form_Has_Name(button); }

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
