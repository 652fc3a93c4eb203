// nrvget's request in a private board: the query's refusals, the page table
// over every page and unit field (the segment changes only where a request
// may write in place), view_command, and the changed-bytes write-back when
// the daemon works on the same records between snapshot and write-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "common/client_slot.h"
#include "common/loaded_mark.h"
#include "common/shm.h"
#include "common/text_table.h"
#include "tests/web/printed.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_session.h"
#include "web/config/config_parts.h"
#include "web/config/config_request.h"
#include "web/config/config_state.h"

namespace {

constexpr char ADMIN[] = "174294967295";  // user slot 17 and its session
constexpr int32_t ADMIN_SESSION = -1;       // 4294967295 as stored

void Fill_Texts() {
  uint32_t at = 1;
  for (int n = 0; n < TEXT_COUNT; n++) {
    shared_segment->text_offsets[n] = static_cast<uint16_t>(at);
    at += static_cast<uint32_t>(snprintf(shared_segment->text_pool + at, 8, "#%d", n)) + 1;
  }
}

struct Served {
  int status;
  std::string page;
};

void Reset_Request_State() {
  page_printed = false;
  current_item = NO_ITEM;
  access_dirty = combinations_dirty = set_requests_dirty = 0;
  sessions_changed = false;
}

Served Serve(std::vector<std::string> args) {
  Reset_Request_State();
  std::vector<char*> argv;
  std::string name = "nrvget.cgi";
  argv.push_back(name.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int status = 0;
  std::string page = Printed([&] { status = Config_Serve(static_cast<int>(argv.size() - 1), argv.data()); });
  return {status, page};
}

Served Serve_Query(const std::string& query) { return Serve({query}); }

std::string Query(unsigned page, unsigned unit_field, unsigned sub_field, const char* who = ADMIN) {
  char q[32];
  snprintf(q, sizeof q, "%.2u%.2u%.2u%s", page, unit_field, sub_field, who);
  return q;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ConfigRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    memset(shared_segment, 0, sizeof *shared_segment);
    Fill_Texts();
    cgi_program = &CONFIG_PROGRAM;
    SharedSegment& s = *shared_segment;
    s.general_settings.web_mode = 1;
    // nrvget takes a post only while nrv_main runs: the test stands in for it.
    prctl(PR_SET_NAME, "nrv_main");
    s.client_slots[SLOT_DAEMON].pid = getpid();
    Put_Loaded_Mark(getpid());
    s.admin_session.in_use = 1;
    s.admin_session.session_number = ADMIN_SESSION;
    s.sessions[1].in_use = 1;
    s.sessions[1].session_number = 222222222;
    s.user_table.unit_rights[1] = 0x00000001;  // user 2: view unit 1 only
    // Unit 1 a power module with modules 0 and 2, unit 2 a 32-sensor wireless
    // unit with a controller reset pending, unit 3 a rack controller, unit 4
    // a cooling unit with two devices.
    s.unit_config[0].unit_type = 9;
    s.unit_config[0].module_mask = 0x05;
    s.unit_config[1].unit_type = 21;
    s.ext_unit_data[1].ext_request = 123;
    s.unit_config[2].unit_type = 15;
    s.unit_config[3].unit_type = 6;
    s.unit_status[3].sensor_count = 8;
    s.set_requests[3][SLOT_CGI].device_select = 7;
  }
};

TEST_F(ConfigRequest, QueryRefusals) {
  Served none = Serve({});
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(Has(none.page, "Error 'Missing parameter...' [1]")) << none.page;
  Served two = Serve({"470101174294967295", "x"});
  EXPECT_EQ(two.status, 1);
  EXPECT_TRUE(Has(two.page, "Error 'Missing parameter...' [3]"));
  for (const char* q : {"47010117429496729", "4701011742949672950", "47010117429496729x", "4701 1174294967295",
                        "-70101174294967295", ""}) {
    Served r = Serve_Query(q);
    EXPECT_EQ(r.status, 1) << q;
    EXPECT_EQ(r.page, "") << q;
  }
  auto before = std::make_unique<SharedSegment>(*shared_segment);
  Served wrong = Serve_Query(Query(47, 1, 1, "020000000123"));
  EXPECT_EQ(wrong.status, 0);
  EXPECT_TRUE(Has(wrong.page, "nrvlogin.cgi?1101")) << wrong.page;
  EXPECT_FALSE(Has(wrong.page, "<form"));
  EXPECT_EQ(shared_segment->client_slots[SLOT_CGI].session_state, SESSION_STATE_WRONG_USER);
  EXPECT_EQ(memcmp(&before->unit_config, &shared_segment->unit_config, sizeof before->unit_config), 0);
}

TEST_F(ConfigRequest, PageTableOverEveryPage) {
  for (unsigned page = 0; page <= 99; page++) {
    Served r = Serve_Query(Query(page, 1, 1));
    ASSERT_EQ(r.status, 0) << page;
    const bool unit_page = page == 47 || page == 53 || page == 54 || page == 67;
    EXPECT_EQ(Has(r.page, "<form action=/nrvget.cgi?670101174294967295"), unit_page) << page;
    const bool own_page = page == 48 || page == 49 || page == 51;  // access, combination, logic
    char error[40];
    snprintf(error, sizeof error, "Error '#17' [%u]", page);
    if (!unit_page) {
      EXPECT_EQ(Has(r.page, error), !own_page) << page << r.page;
    }
  }
}

TEST_F(ConfigRequest, UnitFieldsThePagesRefuse) {
  struct Case {
    unsigned page, unit_field;
    bool refused;
  };
  const Case cases[] = {
      {47, 0, true},  {47, 1, false}, {47, 5, false}, {47, 99, false}, {67, 0, true},  {67, 9, false},
      {48, 9, true},  {49, 9, true},  {51, 5, true},  {71, 4, true},   {71, 9, true},  {53, 0, true},
  };
  for (const Case& c : cases) {
    Served r = Serve_Query(Query(c.page, c.unit_field, 1));
    EXPECT_EQ(Has(r.page, "Error '#17'"), c.refused) << c.page << "/" << c.unit_field << r.page;
  }
  // Every unit field from 05 is the central unit, posting back as 05.
  EXPECT_TRUE(Has(Serve_Query(Query(47, 99, 1)).page, "nrvget.cgi?670501174294967295"));
  EXPECT_TRUE(Has(Serve_Query(Query(47, 5, 9)).page, "nrvget.cgi?670501174294967295"));
}

// What a request may change in the segment: slot 3's page_state, the
// administrator's session time, view_command and module_select.
bool Allowed(size_t offset) {
  auto in = [&](const void* field, size_t n) {
    size_t at = static_cast<size_t>(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(shared_segment));
    return offset >= at && offset < at + n;
  };
  SharedSegment& s = *shared_segment;
  if (in(&s.client_slots[SLOT_CGI].page_state, 1) || in(&s.admin_session.last_access, 4)) return true;
  for (unsigned u = 0; u < UNIT_COUNT; u++) {
    if (in(&s.ext_unit_data[u].ext_request, 4) || in(&s.set_requests[u][SLOT_CGI].module_select, 1)) return true;
  }
  return false;
}

TEST_F(ConfigRequest, NoQueryWritesOutsideItsFields) {
  auto before = std::make_unique<SharedSegment>();
  shared_segment->client_slots[SLOT_CGI].page_state = 1;
  for (unsigned page = 47; page <= 71; page++) {
    for (unsigned unit = 0; unit <= 99; unit++) {
      for (unsigned sub : {0u, 1u, 8u, 99u}) {
        *before = *shared_segment;
        Served r = Serve_Query(Query(page, unit, sub));
        ASSERT_EQ(r.status, 0);
        const uint8_t* a = reinterpret_cast<const uint8_t*>(before.get());
        const uint8_t* b = reinterpret_cast<const uint8_t*>(shared_segment);
        // Byte by byte only where a block differs: 10,000 requests over the whole segment.
        constexpr size_t BLOCK = 4096;
        for (size_t at = 0; at < sizeof(SharedSegment); at += BLOCK) {
          size_t n = std::min(BLOCK, sizeof(SharedSegment) - at);
          if (memcmp(a + at, b + at, n) == 0) continue;
          for (size_t i = at; i < at + n; i++) {
            if (a[i] != b[i] && !Allowed(i)) FAIL() << "page " << page << " unit " << unit << " sub " << sub
                                                    << " wrote offset " << i;
          }
        }
      }
    }
  }
  // The pending controller reset stayed; unit 1's view follows pages 53 and 54.
  EXPECT_EQ(shared_segment->ext_unit_data[1].ext_request, 123);
  Serve_Query(Query(53, 1, 1));
  EXPECT_EQ(shared_segment->ext_unit_data[0].ext_request, 1);
  Serve_Query(Query(54, 1, 1));
  EXPECT_EQ(shared_segment->ext_unit_data[0].ext_request, 2);
  EXPECT_EQ(shared_segment->client_slots[SLOT_CGI].page_state, 0);
}

TEST_F(ConfigRequest, ModuleSelectOnlyForModulesPresent) {
  uint8_t& module = shared_segment->set_requests[0][SLOT_CGI].module_select;
  Serve_Query(Query(47, 1, 8));  // sub-index 7: module 2, present
  EXPECT_EQ(module, 2);
  Served r = Serve_Query(Query(47, 1, 5));  // module 1 absent: module 2 stays
  EXPECT_EQ(module, 2);
  EXPECT_TRUE(Has(r.page, "nrvget.cgi?470107")) << "tabs of module 2";
  module = 200;  // a stray byte shows module 0
  r = Serve_Query(Query(47, 1, 5));
  EXPECT_TRUE(Has(r.page, "nrvget.cgi?470101")) << r.page;
}

// --- Write-back: the daemon works between snapshot and write-back ---

class ConfigWriteBack : public ConfigRequest {
 protected:
  void Snapshot(unsigned page = 47) {
    Reset_Request_State();
    request_user_slot = 17;
    request_session = 4294967295u;
    Config_Read_Snapshot(page);
  }
};

TEST_F(ConfigWriteBack, IdleRequestChangesOnlyTheSessionTime) {
  shared_segment->unit_config[2].changed = 1;  // not yet saved by the daemon
  Snapshot();
  ASSERT_TRUE(Check_Session());
  ASSERT_TRUE(Config_Write_Back_Needed());
  shared_segment->unit_config[2].changed = 0;  // the daemon saves meanwhile
  shared_segment->unit_config[1].sensor_type[3] = 44;
  auto before = std::make_unique<SharedSegment>(*shared_segment);
  Config_Write_Back(0);
  const uint8_t* a = reinterpret_cast<const uint8_t*>(before.get());
  const uint8_t* b = reinterpret_cast<const uint8_t*>(shared_segment);
  for (size_t i = 0; i < sizeof(SharedSegment); i++) {
    if (a[i] != b[i]) {
      EXPECT_TRUE(Allowed(i)) << "offset " << i;
    }
  }
  EXPECT_NE(shared_segment->admin_session.last_access, 0);
}

TEST_F(ConfigWriteBack, DaemonChangesSurviveAndMarksAreStoredAgain) {
  SetRequest& live = shared_segment->set_requests[0][SLOT_CGI];
  shared_segment->unit_config[0].changed = 1;
  live.output_request[3] = 2;
  live.output_request[4] = 1;
  Snapshot();
  // The daemon saves unit 1, takes both requests and renames unit 2's sensor.
  shared_segment->unit_config[0].changed = 0;
  live.output_request[3] = 0;
  live.output_request[4] = 0;
  strcpy(shared_segment->unit_config[1].sensor_name[0], "daemon");
  // The request edits unit 1 and asks for output 3 again (not output 4).
  strcpy(cgi_image.unit_config[0].sensor_name[0], "page");
  cgi_image.unit_config[0].changed = 1;
  cgi_image.set_requests[0][SLOT_CGI].values[3] = 1;
  cgi_image.set_requests[0][SLOT_CGI].output_request[3] = 2;
  set_requests_dirty = 1;
  ASSERT_TRUE(Config_Write_Back_Needed());
  Config_Write_Back(0);
  EXPECT_STREQ(shared_segment->unit_config[0].sensor_name[0], "page");
  EXPECT_STREQ(shared_segment->unit_config[1].sensor_name[0], "daemon");
  EXPECT_EQ(shared_segment->unit_config[0].changed, 1);
  EXPECT_EQ(live.values[3], 1);
  EXPECT_EQ(live.output_request[3], 2);
  EXPECT_EQ(live.output_request[4], 0);
  EXPECT_EQ(shared_segment->client_slots[SLOT_CGI].access_changed, 0);
  // The access page's post: its table and its mark.
  Snapshot(48);
  access_dirty = 1;
  cgi_image.access_table.door[1][0].mode[2] = 3;
  Config_Write_Back(4);
  EXPECT_EQ(shared_segment->access_table.door[1][0].mode[2], 3);
  EXPECT_EQ(shared_segment->client_slots[SLOT_CGI].access_changed, 1);
  EXPECT_EQ(shared_segment->client_slots[SLOT_CGI].combinations_changed, 0);
  EXPECT_EQ(access_dirty, 0);
}

// The liquid-cooling control word (item 3: bit 8 manual mode off, bit 7 the
// direction, bits 0..6 the level) goes back as the unit reports it at the
// write-back with only the bits the post typed replaced: a mode, direction
// or level the unit switched between the copy-in and the write-back stays.
TEST_F(ConfigWriteBack, ControlWordTakesTheUnitsSwitchMadeMeanwhile) {
  struct Case {
    const char* form;
    int32_t copied, now;  // the word the unit reports at the copy-in and at the write-back
    int32_t sent;
  } cases[] = {
      {"p084=70&ok=OK", 0x128, 0x028, 0x046},         // switched to manual: only the level changes
      {"p084=70&ok=OK", 0x128, 0x128, 0x146},         // nothing switched
      {"p084=150&ok=OK", 0x1ab, 0x0ab, 0x0e4},        // 100, bits 7 and 8 as the unit has them
      {"p085=1&ok=OK", 0x028, 0x032, 0x0b2},          // the unit's new level stays
      {"p083=1&ok=OK", 0x128, 0x150, 0x050},          // the mode alone
      {"p083=0&p084=20&ok=OK", 0x028, 0x0a8, 0x194},  // two fields; the unit's direction stays
  };
  SharedSegment& s = *shared_segment;
  s.unit_config[1].unit_type = 7;
  setenv("REQUEST_METHOD", "GET", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    memset(&s.set_requests[1], 0, sizeof s.set_requests[1]);
    s.unit_status[1].output_value[3] = c.copied;
    Snapshot(67);
    setenv("QUERY_STRING", c.form, 1);
    Printed([] { Apply_Unit_Post(1, 1); });
    s.unit_status[1].output_value[3] = c.now;
    ASSERT_TRUE(Config_Write_Back(1));
    EXPECT_EQ(s.set_requests[1][SLOT_CGI].values[3], c.sent);
    EXPECT_EQ(s.set_requests[1][SLOT_CGI].output_request[3], OUTPUT_REQUEST_VALUE);
  }
  unsetenv("REQUEST_METHOD");
  unsetenv("QUERY_STRING");
}

TEST_F(ConfigWriteBack, SetRequestsOnlyForABusUnit) {
  Snapshot();
  cgi_image.set_requests[0][SLOT_CGI].output_request[1] = 3;
  cgi_image.general_settings.changed = 1;
  cgi_image.general_settings.web_mode = 1;
  cgi_image.general_settings.text_530[0] = 'x';
  set_requests_dirty = 1;
  Config_Write_Back(CENTRAL_UNIT);
  EXPECT_EQ(shared_segment->set_requests[0][SLOT_CGI].output_request[1], 0);
  EXPECT_EQ(shared_segment->general_settings.text_530[0], 'x');
  EXPECT_EQ(shared_segment->general_settings.changed, 1);
}

}  // namespace

// A form posted while nrv_main is not running is not taken: the page says
// so and shows what is stored, and the segment stays as it was, the
// session's time included. Once nrv_main runs again the same form is taken.
TEST_F(ConfigRequest, PostWithoutTheDaemonChangesNothing) {
  struct Post {
    unsigned page, unit_field;
    const char* form;
  };
  const Post posts[] = {
      {67, 1, "p020=Renamed&ok=OK"},   // unit page
      {48, 5, "p001=1234&ok=OK"},      // access codes
      {49, 5, "p010=2&ok=OK"},         // combination
      {71, 5, "p010=2&ok=OK"},         // logic
  };
  // Another program under a pid: a child under a name of its own.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t other = fork();
  if (other == 0) {
    prctl(PR_SET_NAME, "unitbus");
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  // The pid in slot 0, and the mark of the nrv_main that loaded the files:
  // no nrv_main, another program, a pid that runs nothing, and nrv_main
  // itself before its load or from its stop on (mark 0), under a mark its
  // predecessor left, or under a mark of an nrv_main that had its pid
  // before (another start time).
  struct Daemon {
    int32_t pid;
    int32_t loaded;
    bool earlier;  // the mark's start time is not the process's own
  };
  const Daemon not_running[] = {{0, 0, false},      {other, other, false}, {1 << 30, 1 << 30, false},
                                {getpid(), 0, false}, {getpid(), other, false}, {getpid(), getpid(), true}};
  setenv("REQUEST_METHOD", "GET", 1);
  auto before = std::make_unique<SharedSegment>();
  for (const Daemon& d : not_running) {
    for (const Post& p : posts) {
      SCOPED_TRACE(std::to_string(d.pid) + "/" + std::to_string(d.loaded) + (d.earlier ? " earlier" : "") +
                   " page " + std::to_string(p.page));
      shared_segment->client_slots[SLOT_DAEMON].pid = d.pid;
      Put_Loaded_Mark(d.loaded);
      if (d.earlier) shared_segment->reserved.loaded_start[0] -= 1;
      *before = *shared_segment;
      setenv("QUERY_STRING", p.form, 1);
      Served r = Serve_Query(Query(p.page, p.unit_field, 1));
      EXPECT_TRUE(Has(r.page, "#2572")) << r.page;
      EXPECT_TRUE(Has(r.page, "<form")) << "the page itself follows";
      EXPECT_EQ(memcmp(before.get(), shared_segment, sizeof *shared_segment), 0) << "the segment changed";
    }
  }
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  shared_segment->client_slots[SLOT_DAEMON].pid = getpid();
  Put_Loaded_Mark(getpid());
  *before = *shared_segment;
  setenv("QUERY_STRING", posts[0].form, 1);
  Served taken = Serve_Query(Query(67, 1, 1));
  EXPECT_FALSE(Has(taken.page, "#2572"));
  EXPECT_NE(memcmp(before.get(), shared_segment, sizeof *shared_segment), 0) << "the post was not taken";
  unsetenv("REQUEST_METHOD");
  unsetenv("QUERY_STRING");
}

// A post says under the heading what became of it: saved, or not every
// field taken (the refusal line); the outputs it switched; nothing for a
// button that stores nothing or a page only looked at.
TEST_F(ConfigRequest, PostSaysWhatBecameOfIt) {
  struct Case {
    unsigned page, unit_field;
    const char* form;  // null: the page only looked at
    const char* done;  // the line under the heading; null for none
    const char* who = ADMIN;
  };
  constexpr char OPERATOR[] = "020222222222";  // user 2, who may only operate unit 1
  shared_segment->user_table.unit_rights[1] = 0x04;
  const Case cases[] = {
      {67, 1, "p021=2&p103=1&ok=OK", "#2686", OPERATOR},
      {67, 1, "p020=Renamed&ok=OK", nullptr, OPERATOR},
      {67, 1, "p020=Renamed&ok=OK", "#2685"},
      {67, 1, "p021=2&p103=1&ok=OK", "#2685 #2686"},
      {67, 1, "p020=Far-too-long-name&p021=2&p103=1&ok=OK", "#2686"},
      {67, 1, "p020=Far-too-long-name&ok=OK", nullptr},
      {67, 1, "info=x", nullptr},
      {47, 1, nullptr, nullptr},
      {48, 5, "p021=0&p050=1234&ok=OK", "#2685"},
      {49, 5, "p021=0&L1=01&ok=OK", "#2685"},
      // No pair named a field of the form: nothing was taken, nothing saved.
      {49, 5, "p010=2&ok=OK", nullptr},
      {67, 1, "x=1&p998=2&ok=OK", nullptr},
      {48, 5, "p021x=0&ok=OK", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " " + (c.form ? c.form : "-"));
    shared_segment->unit_status[0].output_value[2] = 0;
    if (c.form) {
      setenv("REQUEST_METHOD", "GET", 1);
      setenv("QUERY_STRING", c.form, 1);
    } else {
      unsetenv("REQUEST_METHOD");
      unsetenv("QUERY_STRING");
    }
    Served r = Serve_Query(Query(c.page, c.unit_field, 1, c.who));
    const size_t at = r.page.find("<p class=\"done\" id=\"done\">");
    if (!c.done) {
      EXPECT_EQ(at, std::string::npos) << r.page;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << r.page;
    EXPECT_LT(r.page.find("</h1>"), at) << "under the heading";
    EXPECT_EQ(r.page.substr(at, r.page.find("</p>", at) - at), std::string("<p class=\"done\" id=\"done\">") + c.done);
  }
  unsetenv("REQUEST_METHOD");
  unsetenv("QUERY_STRING");
}

// The lines of ours under the heading, in the board's English texts, say
// only what happened: a set point and a switch are sent to the unit (the
// daemon sends them later), choosing a device stores nothing, and a decimal
// in a whole-number field is stored by its whole part and says so.
TEST_F(ConfigRequest, AnswerLinesSayOnlyWhatHappened) {
  static uint8_t texts[TEXT_FILE_SIZE];
  FILE* f = fopen("/home/hb2/web_e.txt", "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fread(texts, 1, sizeof texts, f), sizeof texts);
  fclose(f);
  memcpy(Region_Ptr(shared_segment, REGION_TEXT_MARKER), texts, sizeof texts);
  SharedSegment& s = *shared_segment;
  strcpy(s.unit_config[0].output_name[0], "Outlet");
  s.unit_config[0].sensor_type[0] = 30;  // the first module's outlet table
  s.unit_status[0].output_count = 8;
  // The cooling unit's master: a set point on its fourth tab.
  s.unit_config[3].sensor_type[3] = 26;
  s.set_requests[3][SLOT_CGI].device_select = 0;
  constexpr char OPERATOR[] = "020222222222";  // user 2, who may only operate unit 1
  s.user_table.unit_rights[1] = 0x04;
  const char* sent = "Sent to the unit: this page shows the change once the unit has taken it, within a few seconds.";
  struct Case {
    unsigned unit_field, sub_field;
    const char* form;
    std::string done;  // empty: no line
    const char* who = ADMIN;
    const char* note = nullptr;  // beside the field
  };
  const Case cases[] = {
      {4, 4, "p071=3&p021=0&p112=25&ok=OK", std::string("Saved. ") + sent},
      {1, 1, "p021=0&p150=1&ok=OK", "Saved. Output 1 (Outlet): switching on sent to the unit."},
      {1, 1, "p021=0&p150=1&ok=OK", "Output 1 (Outlet): switching on sent to the unit.", OPERATOR},
      {4, 65, "p020=&p110=1&ok=OK", ""},
      {4, 65, "p020=Chiller&p110=1&ok=OK", "Saved."},
      {1, 1, "p021=0&p140=2.5&ok=OK", "Saved. Stored other than typed: <a href=\"#refused-p140\">Time 1</a>.", ADMIN,
       "id=\"refused-p140\">Stored as 2: this field keeps no further digits.</span>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + c.who);
    s.unit_status[0].output_value[0] = 0;
    s.unit_status[3].output_value[0] = 0;
    memset(s.set_requests, 0, sizeof s.set_requests);
    setenv("REQUEST_METHOD", "GET", 1);
    setenv("QUERY_STRING", c.form, 1);
    const std::string page = Serve_Query(Query(67, c.unit_field, c.sub_field, c.who)).page;
    const std::string head = "<p class=\"done\" id=\"done\">";
    const size_t at = page.find(head);
    EXPECT_EQ(at == std::string::npos ? "" : page.substr(at + head.size(), page.find("</p>", at) - at - head.size()),
              c.done);
    EXPECT_EQ(page.find("class=\"refused\" id=\"refused\""), std::string::npos) << "no entry refused";
    if (c.note) {
      EXPECT_NE(page.find(c.note), std::string::npos) << page;
    }
  }
  unsetenv("REQUEST_METHOD");
  unsetenv("QUERY_STRING");
}

// Every configuration page has a title naming the unit and the page and a
// heading; the access and combination pages' way back names the unit's
// configuration page, where it goes.
TEST_F(ConfigRequest, TitlesHeadingsAndTheWayBack) {
  shared_segment->unit_config[0].unit_type = 2;  // an access unit
  const struct {
    unsigned page, unit_field;
    const char* title;
  } cases[] = {
      {47, 1, "<title>NRV-LX/HB2 #109 1 [#802] - #2601</title>"},
      {47, 5, "<title>NRV-LX/HB2 #114 - #2601</title>"},
      {48, 1, "<title>NRV-LX/HB2 #2602 - #109 1 [#802]</title>"},
      {49, 1, "<title>NRV-LX/HB2 #2603 - #109 1 [#802]</title>"},
      {51, 1, "<title>NRV-LX/HB2 #621</title>"},
  };
  unsetenv("REQUEST_METHOD");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    Served r = Serve_Query(Query(c.page, c.unit_field, 1));
    EXPECT_TRUE(Has(r.page, c.title)) << r.page;
    const size_t h1 = r.page.find("font-size:18pt\">");
    ASSERT_NE(h1, std::string::npos);
    EXPECT_NE(r.page[h1 + 16], '<') << "an empty heading";
    if (c.page == 48 || c.page == 49) {
      EXPECT_TRUE(Has(r.page, "\" id=\"back\" class=\"way\" title=\"#2690\">#2601</a>")) << r.page;
      EXPECT_TRUE(Has(r.page, "<a href=\"nrvget.cgi?4701")) << "back to the unit's configuration page";
    }
  }
}
