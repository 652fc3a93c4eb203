#include "web/config/config_request.h"

#include <cstddef>
#include <cstdio>

#include "common/client_slot.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_origin.h"
#include "web/common/cgi_pages.h"
#include "web/common/cgi_post.h"
#include "web/common/cgi_query.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"
#include "web/config/unit_apply.h"
#include "web/common/form_refusals.h"

namespace {

const uint8_t QUERY_WIDTHS[] = {2, 2, 2, 2, 10};

// --- Change marks and request bytes ---

// The request bytes of slot 3's set request: the daemon clears each one it
// has taken, so one this request sets must reach the segment even when the
// snapshot held the same value.
uint8_t* Request_Byte(SetRequest& r, unsigned i) {
  constexpr unsigned outputs = sizeof r.output_request;
  if (i < outputs) return &r.output_request[i];
  uint8_t* rest[] = {&r.door_request[0], &r.door_request[1], &r.unit_request, &r.name_changed, &r.name_request,
                     &r.r_request};
  return rest[i - outputs];
}
constexpr unsigned REQUEST_BYTES = 40 + 6;

uint8_t* General_Mark() { return &cgi_image.general_settings.changed; }
uint8_t* Net_Mark() { return &cgi_image.net_config.changed; }

void Clear_Marks() {
  for (unsigned u = 0; u < UNIT_COUNT; u++) {
    cgi_image.unit_config[u].changed = 0;
    for (unsigned i = 0; i < REQUEST_BYTES; i++) *Request_Byte(cgi_image.set_requests[u][SLOT_CGI], i) = 0;
  }
  *General_Mark() = 0;
  *Net_Mark() = 0;
}

constexpr int MARKS_MAX = UNIT_COUNT * (1 + REQUEST_BYTES) + 4;

struct MarkList {
  CgiMark marks[MARKS_MAX];
  int count = 0;
  // A byte the pages set goes on the list; one they left is given back the
  // value the segment had, so the changed-bytes write-back leaves it alone.
  void Take(uint8_t* byte, bool writable) {
    if (*byte != 0 && writable && count < MARKS_MAX) {
      marks[count++] = {Cgi_Offset(byte), *byte};
    } else {
      *byte = reinterpret_cast<const uint8_t*>(&cgi_shadow)[Cgi_Offset(byte)];
    }
  }
};

bool Any_Mark_Set() {
  for (unsigned u = 0; u < UNIT_COUNT; u++)
    if (cgi_image.unit_config[u].changed) return true;
  return *General_Mark() || *Net_Mark();
}

// --- Page table ---

// Which unit fields a page takes (the field's value, 1-based).
enum UnitRule : uint8_t {
  UNIT_NONE,         // not a page of the table: error page
  UNIT_OR_CENTRAL,   // 01..04 a unit, 05 and above the central unit
  UNIT_OR_POST,      // 01..04 the page, 05..08 the post for field - 4 first
  UNIT_ONLY,         // 01..04
  POST_ONLY,         // 05..08
};

using PageAction = void (*)(unsigned page, unsigned unit, unsigned sub);

struct ConfigPage {
  UnitRule rule;
  PageAction run;
  RegionSet reads;  // what the page, its post and its write-back read
};

void Reset_Page_State() { Shm_Put_Byte(&shared_segment->client_slots[SLOT_CGI].page_state, 0); }

// view_command of a bus unit, by compare-exchange: a controller reset the
// daemon left there (123) stays until the bus side has taken it.
void Set_View_Command(unsigned unit, uint32_t view) {
  if (!Config_Unit_Ok(unit)) return;
  uint32_t* word = reinterpret_cast<uint32_t*>(&shared_segment->ext_unit_data[unit].ext_request);
  uint32_t old = Shm_Get_Word(word);
  while (old != static_cast<uint32_t>(EXT_REQUEST_CONTROLLER_RESET) && !Shm_Swap_Word_If(word, old, view)) {
    old = Shm_Get_Word(word);
  }
}

void Run_Unit_Page(unsigned page, unsigned unit, unsigned sub) {
  if (page == 53) Set_View_Command(unit, 1);
  if (page == 54) Set_View_Command(unit, 2);
  Reset_Page_State();
  Show_Config_Page(page, unit, sub, 1);
}

void Run_Unit_Post(unsigned page, unsigned unit, unsigned sub) {
  unsigned shown = post_refused ? sub : Apply_Unit_Post(unit, sub);
  if (!page_printed) Show_Config_Page(page, unit, shown, 0);
}

void Run_Access(unsigned, unsigned unit, unsigned sub) {
  if (unit >= UNIT_COUNT) {
    unit -= UNIT_COUNT;
    if (!post_refused) Apply_Access_Post(unit, sub);
  }
  if (!page_printed) Print_Access_Page(unit, sub);
}

void Run_Combination(unsigned, unsigned unit, unsigned sub) {
  if (unit >= UNIT_COUNT) {
    unit -= UNIT_COUNT;
    if (!post_refused) Apply_Combination_Post(unit, sub);
  }
  if (!page_printed) Print_Combination_Page(unit, sub);
}

void Run_Logic(unsigned, unsigned unit, unsigned sub) { Print_Logic_Page(unit, sub); }

void Run_Logic_Post(unsigned, unsigned unit, unsigned sub) {
  if (!post_refused) Apply_Logic_Post(unit - UNIT_COUNT, sub);
  if (!page_printed) Print_Logic_Page(unit - UNIT_COUNT, sub);
}

// What the images of a configuration page hold: the session, the zone, the
// web mode and the rights on every page; the units' records on every page
// of the table; the CGI slot's set requests and the measured values on the
// unit page; the tables that the access, combination and logic pages edit.
// A post writes back only what its page read.
constexpr RegionSet PAGE_BASE = Region_Bit(REGION_ADMIN_SESSION) | Region_Bit(REGION_SESSIONS) |
                                Region_Bit(REGION_SYSTEM_STATE) | Region_Bit(REGION_GENERAL_SETTINGS) |
                                Region_Bit(REGION_USER_TABLE);
constexpr RegionSet PAGE_UNITS = PAGE_BASE | Region_Bit(REGION_UNIT_STATUS) | Region_Bit(REGION_UNIT_CONFIG);
constexpr RegionSet UNIT_PAGE = PAGE_UNITS | Region_Bit(REGION_SET_REQUESTS) | Region_Bit(REGION_UNIT_VALUES);
constexpr RegionSet ACCESS_PAGE = PAGE_UNITS | Region_Bit(REGION_ACCESS_TABLE);
// The combination and logic posts give back the three tables together.
constexpr RegionSet COMBINATION_PAGE = PAGE_UNITS | Region_Bit(REGION_COMBINATIONS) |
                                       Region_Bit(REGION_COMBINATION_LOGIC) | Region_Bit(REGION_SHUTDOWN_SERVERS) |
                                       Region_Bit(REGION_ACTIVE_INPUTS);

constexpr unsigned FIRST_PAGE = 47;
const ConfigPage error_page = {UNIT_NONE, nullptr, PAGE_BASE};
const ConfigPage page_table[25] = {
    {UNIT_OR_CENTRAL, Run_Unit_Page, UNIT_PAGE},          // 47 CFG_PAGE_UNIT
    {UNIT_OR_POST, Run_Access, ACCESS_PAGE},              // 48 CFG_PAGE_ACCESS
    {UNIT_OR_POST, Run_Combination, COMBINATION_PAGE},    // 49 CFG_PAGE_COMBINATION
    error_page,                                           // 50
    {UNIT_ONLY, Run_Logic, COMBINATION_PAGE},             // 51 CFG_PAGE_LOGIC
    error_page,                                           // 52
    {UNIT_OR_CENTRAL, Run_Unit_Page, UNIT_PAGE},          // 53 CFG_PAGE_VIEW_BASIC
    {UNIT_OR_CENTRAL, Run_Unit_Page, UNIT_PAGE},          // 54 CFG_PAGE_VIEW_EXTENDED
    error_page, error_page, error_page, error_page, error_page, error_page,  // 55..60
    error_page, error_page, error_page, error_page, error_page, error_page,  // 61..66
    {UNIT_OR_CENTRAL, Run_Unit_Post, UNIT_PAGE},          // 67 CFG_PAGE_UNIT_POST
    error_page, error_page, error_page,                   // 68..70
    {POST_ONLY, Run_Logic_Post, COMBINATION_PAGE},        // 71 CFG_PAGE_LOGIC_POST
};

// A page that takes a posted form rather than only showing one.
bool Takes_Post(unsigned page, UnitRule rule, int target) {
  return page == 67 || rule == POST_ONLY || (rule == UNIT_OR_POST && target >= static_cast<int>(UNIT_COUNT));
}

// The post this request took: its page is shown again with a notice when
// nrv_main ended before the write-back was through.
struct TakenPost {
  const ConfigPage* entry;
  unsigned target;
};
TakenPost taken_post;

const ConfigPage& Page_Of(unsigned page) {
  return page >= FIRST_PAGE && page < FIRST_PAGE + 25 ? page_table[page - FIRST_PAGE] : error_page;
}

// The unit index the page works on, or -1 when the page does not take the field.
int Unit_For(UnitRule rule, unsigned unit) {
  unsigned field = (unit + 1) & 0xFF;
  if (field == 0) return -1;
  switch (rule) {
    case UNIT_OR_CENTRAL: return field <= UNIT_COUNT ? static_cast<int>(unit) : CENTRAL_UNIT;
    case UNIT_OR_POST: return field <= 2 * UNIT_COUNT ? static_cast<int>(unit) : -1;
    case UNIT_ONLY: return field <= UNIT_COUNT ? static_cast<int>(unit) : -1;
    case POST_ONLY: return field > UNIT_COUNT && field <= 2 * UNIT_COUNT ? static_cast<int>(unit) : -1;
    default: return -1;
  }
}

}  // namespace

bool Config_Cut_Query(const char* text, ConfigQuery* query) {
  uint64_t f[5];
  if (!Cgi_Query_Fields(text, QUERY_WIDTHS, 5, f)) return false;
  query->page = static_cast<uint8_t>(f[0]);
  query->unit = static_cast<uint8_t>(f[1] - 1);
  query->sub = static_cast<uint8_t>(f[2] - 1);
  query->user_slot = static_cast<uint8_t>(f[3]);
  query->session = static_cast<uint32_t>(f[4]);
  return true;
}

void Config_Read_Snapshot(unsigned page) {
  Cgi_Read_Image(Config_Page_Reads(page));
  Clear_Marks();
  Clear_Refusals();
}

RegionSet Config_Page_Reads(unsigned page) { return Page_Of(page).reads; }

void Config_Dispatch(unsigned page, unsigned unit, unsigned sub) {
  const ConfigPage* entry = &Page_Of(page);
  int target = entry->run ? Unit_For(entry->rule, unit) : -1;
  if (target < 0) {
    Print_Error_Page(Get_Text(TEXT_PAGE_UNKNOWN), static_cast<int>(page));
    page_printed = true;
    return;
  }
  form_posted = POST_NONE;
  if (Takes_Post(page, entry->rule, target)) {
    // The page's own unit: the form pages add UNIT_COUNT to it for a post.
    const unsigned own = entry->rule == UNIT_OR_CENTRAL ? static_cast<unsigned>(target) : target % UNIT_COUNT;
    form_posted = Config_May_Change(cgi_image.user_table, cgi_image.general_settings.web_mode, request_user_slot, own)
                      ? POST_CHANGE
                      : POST_OPERATE;
    if (const int refusal = Cgi_Take_Post(true)) {
      post_refused = true;
      page_notice = Get_Text(refusal);
    } else {
      taken_post = {entry, static_cast<unsigned>(target)};
    }
  }
  entry->run(page, static_cast<unsigned>(target), sub);
}

uint32_t Config_Post_Records() {
  uint32_t records = 0;
  for (unsigned u = 0; u < UNIT_COUNT; u++)
    if (cgi_image.unit_config[u].changed) records |= RECORD_OWED_CONFIG;
  if (*General_Mark()) records |= RECORD_OWED_CONFIG;
  if (*Net_Mark()) records |= RECORD_OWED_NET_CONFIG;
  if (access_dirty) records |= RECORD_OWED_ACCESS;
  if (combinations_dirty) records |= RECORD_OWED_COMBINATIONS;
  return records;
}

bool Config_Write_Back_Needed() {
  return Any_Mark_Set() || access_dirty || combinations_dirty || sessions_changed || set_requests_dirty;
}

bool Config_Write_Back(unsigned unit) {
  RegionSet regions = Region_Bit(REGION_UNIT_CONFIG);
  MarkList list;
  if (*General_Mark()) regions |= Region_Bit(REGION_GENERAL_SETTINGS);
  if (*Net_Mark()) regions |= Region_Bit(REGION_NET_CONFIG);
  const bool requests = Config_Unit_Ok(unit) && set_requests_dirty;
  if (requests) regions |= Region_Bit(REGION_SET_REQUESTS);
  for (unsigned u = 0; u < UNIT_COUNT; u++) {
    list.Take(&cgi_image.unit_config[u].changed, true);
    for (unsigned i = 0; i < REQUEST_BYTES; i++) list.Take(Request_Byte(cgi_image.set_requests[u][SLOT_CGI], i), requests);
  }
  list.Take(General_Mark(), true);
  list.Take(Net_Mark(), true);
  ClientSlot& slot = cgi_image.client_slots[SLOT_CGI];
  if (access_dirty) {
    regions |= Region_Bit(REGION_ACCESS_TABLE);
    list.marks[list.count++] = {Cgi_Offset(&slot.access_changed), 1};
  }
  if (combinations_dirty) {
    regions |= Region_Bit(REGION_COMBINATIONS) | Region_Bit(REGION_COMBINATION_LOGIC) |
               Region_Bit(REGION_SHUTDOWN_SERVERS);
    list.marks[list.count++] = {Cgi_Offset(&slot.combinations_changed), 1};
  }
  const bool written = Cgi_Write_Back(regions, list.marks, list.count, Send_Control_Word_Held);
  control_edit = NO_CONTROL_EDIT;
  access_dirty = 0;
  combinations_dirty = 0;
  set_requests_dirty = 0;
  return written;
}

int Config_Serve(int argc, char** argv) {
  if (argc != 2) {
    Print_Error_Page("Missing parameter...", argc);
    return 1;
  }
  ConfigQuery query;
  if (!Config_Cut_Query(argv[1], &query)) return 1;
  post_refused = false;
  form_posted = POST_NONE;
  page_notice = nullptr;
  taken_post = {};
  Cgi_Post_New_Request();
  Config_Read_Snapshot(query.page);
  Cgi_Set_Time_Zone();
  request_user_slot = query.user_slot;
  request_session = query.session;
  if (Cgi_Refuse_Foreign_Post()) {
    page_printed = true;
  } else if (!Check_Session()) {
    Print_Wrong_User_Page(SESSION_STATE_WRONG_USER, 11);
  } else {
    Config_Dispatch(query.page, query.unit, query.sub);
  }
  // A taken post whose change did not stay shows its page again with why.
  if (const int replaced = Cgi_Finish_Post(Config_Write_Back_Needed(), Config_Write_Back, query.unit)) {
    Cgi_Drop_Page();
    post_refused = true;
    page_printed = false;
    page_notice = Get_Text(replaced);
    if (replaced == TEXT_POST_STALE) {
      // Refused as a stale post: the page as it stands, the typed entries named and kept.
      Config_Read_Snapshot(query.page);
      if (Begin_Field_Capture()) {
        taken_post.entry->run(query.page, taken_post.target, query.sub);
        End_Field_Capture();
      }
      page_printed = false;
      Config_Refuse_Typed();
    }
    taken_post.entry->run(query.page, taken_post.target, query.sub);
  }
  fflush(stdout);
  return 0;
}

static_assert(offsetof(SharedSegment, set_requests[1][SLOT_CGI]) == Set_Request_Offset(1, SLOT_CGI));
