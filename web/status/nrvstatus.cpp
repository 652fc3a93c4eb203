// nrvstatus: the status pages, started by the web server once per request
// with one argument of 19 digits: page, unit field, index, user slot, session.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/shm.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "web/common/cgi_attach.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_pages.h"
#include "web/common/cgi_query.h"
#include "web/common/cgi_session.h"
#include "web/status/status_dispatch.h"
#include "web/status/status_request.h"

namespace {

const ProgramVersion status_version = {"nrvstatus", "V2.70.00", 1331824779, SLOT_CGI, 0};

const uint8_t QUERY_WIDTHS[] = {3, 2, 2, 2, 10};

}  // namespace

int main(int argc, char** argv) {
  Cgi_Attach(STATUS_PROGRAM, status_version);
  if (argc != 2) {
    Print_Error_Page("Missing parameter...", argc);
    return 1;
  }
  uint64_t f[5];
  if (!Cgi_Query_Fields(argv[1], QUERY_WIDTHS, 5, f)) return 1;
  Status_Read_Snapshot();
  Cgi_Set_Time_Zone();
  StatusQuery query = Status_Cut_Query(f);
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
