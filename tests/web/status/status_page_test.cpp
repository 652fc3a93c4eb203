// The status pages on a working image in a private board: how sensors and
// unit rows read, what every page number leads to, the query's unit field,
// and the fixed pages byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "common/shm.h"
#include "tests/test_regex.h"
#include "tests/web/printed.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_session.h"
#include "web/status/status_dispatch.h"
#include "web/status/status_format.h"
#include "web/status/status_nav.h"
#include "web/status/status_place.h"
#include "web/status/status_render.h"
#include "web/status/status_request.h"
#include "web/status/status_template.h"
#include "web/common/cgi_pages.h"

namespace {

// Every language text n reads "#n".
void Fill_Texts() {
  uint32_t at = 1;
  for (int n = 0; n < TEXT_COUNT; n++) {
    shared_segment->text_offsets[n] = static_cast<uint16_t>(at);
    at += static_cast<uint32_t>(snprintf(shared_segment->text_pool + at, 8, "#%d", n)) + 1;
  }
}

class StatusPage : public ::testing::Test {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    memset(shared_segment, 0, sizeof *shared_segment);
    Fill_Texts();
    memset(&cgi_image, 0, sizeof cgi_image);
    cgi_program = &STATUS_PROGRAM;
    request_user_slot = 1;
    request_session = 4294967295u;
    cgi_image.general_settings.web_mode = 1;
    cgi_image.general_settings.page_background = 0;
    cgi_image.user_table.unit_rights[0] = 0xFFFFFFFF;
    cgi_image.user_table.own_rights[0] = 3;
    rights_level = 1;
  }
};

struct FormatCase {
  uint8_t type, status, output_type;
  int32_t value;
  uint8_t fahrenheit;
  const char *label, *value_text, *unit_text, *class_word;
  uint8_t colour;
};

TEST_F(StatusPage, SensorFormatByTypeAndStatus) {
  const FormatCase cases[] = {
      {10, 4, 0, 100, 0, "#310", "25", "&deg;C", "sts_ok", 3},
      {10, 8, 0, 100, 1, "#310", "77", "&deg;F", "sts_high", 2},
      {108, 5, 0, 100, 0, "#408", "25", "&deg;C", "wem_alarm", 0},
      {11, 5, 0, -3, 0, "#311", "-3", "m&lt;s", "sts_ok", 2},
      {5, 4, 0, 7, 0, "#305", "7", "#690", "sts_ok", 3},
      {12, 7, 0, 45, 0, "#312", "45", "% rH", "sts_low", 2},
      {102, 4, 0, 45, 0, "#402", "45", "% rH", "sts_ok", 3},
      {18, 4, 0, 230, 0, "#318", "230", "V", "sts_ok", 3},
      {34, 6, 0, 50, 0, "#334", "50", "%", "sts_warn", 5},
      {106, 4, 0, 9, 0, "#406", "9", "&nbsp;", "sts_ok", 3},
      {4, 6, 0, 0, 0, "#304", "#246", "&nbsp;", "sts_warn", 5},
      {110, 3, 0, 0, 0, "#410", "#243", "&nbsp;", "sts_tout", 2},
      {16, 3, 9, 0, 0, "#509", "#243", "&nbsp;", "sts_tout", 2},
      {16, 4, 24, 0, 0, "#524", "#244", "&nbsp;", "sts_ok", 3},
      // A relay off and on: the state's own word, as the history names it.
      {16, 9, 11, 0, 0, "#511", "#249", "&nbsp;", "sts_ok", 0},
      {16, 10, 11, 0, 0, "#511", "#250", "&nbsp;", "sts_ok", 4},
      {16, 4, 7, 5, 0, "#1062", "0", "&nbsp;", "sts_ok", 3},
      {200, 19, 0, 5, 0, "#1062", "0", "&nbsp;", "sts_ok", 2},
  };
  for (const FormatCase& c : cases) {
    cgi_image.unit_config[1].sensor_type[3] = c.type;
    cgi_image.unit_status[1].message_status[3] = c.status;
    cgi_image.unit_status[1].output_type[3] = c.output_type;
    cgi_image.unit_status[1].sensor_value[3] = c.value;
    cgi_image.general_settings.temperature_unit = c.fahrenheit;
    memcpy(cgi_image.unit_config[1].unit_text[3], "m<s", 4);
    SensorLook look;
    Sensor_Format(1, 3, &look);
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " status " << int(c.status));
    EXPECT_STREQ(look.label, c.label);
    EXPECT_STREQ(look.value, c.value_text);
    EXPECT_STREQ(look.unit_text, c.unit_text);
    EXPECT_EQ(std::string(look.cooling_device ? "wem_" : "sts_") + look.class_word, c.class_word);
    EXPECT_EQ(look.colour, c.colour);
  }
}

struct RowCase {
  unsigned unit;
  uint8_t type, state, summary, rights, supply_fitted, supply_alarm;
  const char *style, *text;
};

TEST_F(StatusPage, OverviewRowStyleAndState) {
  const RowCase cases[] = {
      {0, 1, 6, 0, 1, 0, 0, "background-image: url(images/b_config.gif);", "#205"},
      {0, 1, 1, 0, 1, 0, 0, "background-color:#cccccc;", "&nbsp;"},
      {0, 2, 2, 1, 1, 0, 0, "background-image: url(images/b_config.gif);", "#206"},
      {0, 2, 5, 1, 1, 0, 0, "background-image: url(images/b_config.gif);", "#1014"},
      {0, 2, 7, 1, 1, 0, 0, "background-image: url(images/b_config.gif);", "#1014"},
      {0, 2, 8, 1, 1, 0, 0, "background-image: url(images/b_config.gif);", "#207"},
      {0, 2, 9, 1, 1, 0, 0, "background-image: url(images/b_config.gif);", "#208"},
      {3, 2, 1, 1, 1, 0, 0, "background-color:#009900;", "#202"},
      {3, 2, 1, 2, 1, 0, 0, "background-color:#ff9900;", "#203"},
      {3, 2, 1, 2, 0, 0, 0, "background-color:#cccccc;", "&nbsp;"},
      {3, 2, 1, 7, 1, 0, 0, "background-image: url(images/b_config.gif);", "#204"},
      {3, 2, 1, 3, 1, 0, 0, "background-image: url(images/b_alarm.gif);", "#201"},
      {4, 0, 1, 0, 1, 2, 0, "background-color:#009900;", "#202"},
      {5, 0, 5, 0, 1, 2, 0, "background-image: url(images/b_config.gif);", "#1014"},
      {5, 0, 1, 0, 1, 2, 6, "background-image: url(images/b_alarm.gif);", "#201"},
      {5, 0, 1, 0, 0, 2, 6, "background-color:#cccccc;", "&nbsp;"},
      {4, 0, 6, 0, 1, 0, 0, "background-image: url(images/b_config.gif);", "#205"},
      {4, 0, 1, 0, 1, 0, 0, "background-color:#cccccc;", "&nbsp;"},
  };
  for (const RowCase& c : cases) {
    memset(&cgi_image.system_state, 0, sizeof cgi_image.system_state);
    if (c.unit < 4) {
      cgi_image.unit_config[c.unit].unit_type = c.type;
      cgi_image.unit_status[c.unit].unit_state = c.state;
      cgi_image.unit_status[c.unit].summary = c.summary;
    } else {
      cgi_image.general_settings.supply_monitoring[c.unit - 4] = c.supply_fitted;
      cgi_image.system_state.supply_state[c.unit - 4] = c.state;
      cgi_image.system_state.voltage_state[3 * (c.unit - 4) + 2] = c.supply_alarm;
    }
    rights_level = c.rights;
    PageLine line = {};
    SCOPED_TRACE(testing::Message() << "unit " << c.unit << " state " << int(c.state) << " summary " << int(c.summary));
    ASSERT_TRUE(Place_Unit(line, 1204, c.unit, 0));
    EXPECT_STREQ(line.text, c.style);
    line = {};
    ASSERT_TRUE(Place_Unit(line, 1205, c.unit, 0));
    EXPECT_STREQ(line.text, c.text);
  }
}

// What a page number leads to, for a fitted unit and for a lost one.
std::string Outcome(const std::string& page) {
  if (page.find("<title>Sign</title>") != std::string::npos) return "error";
  if (page.find("URL=nrvstatus.cgi?100") != std::string::npos) return "home";
  if (page.find("URL=nrvget.cgi?47") != std::string::npos) return "config";
  return "view";
}

TEST_F(StatusPage, EveryPageNumberLeadsWhereItShould) {
  auto error = [](unsigned p) {
    return p < 100 || p > 270 || (p >= 103 && p <= 109) || p == 124 || (p >= 132 && p <= 168) ||
           (p >= 177 && p <= 179) || (p >= 183 && p <= 199) || p == 214 || (p >= 222 && p <= 249) || p == 264;
  };
  // Pages that show their unit, or the unit page of their clear request.
  auto unit_page = [](unsigned p) {
    return (p >= 110 && p <= 131) || (p >= 169 && p <= 176) || (p >= 200 && p <= 221) || p == 263;
  };
  cgi_image.unit_config[0].unit_type = 2;
  for (uint8_t state : {1, 5}) {
    cgi_image.unit_status[0].unit_state = state;
    for (unsigned p = 0; p <= 300; p++) {
      std::string want = error(p) ? "error" : "view";
      if (p == 122 || p == 212 || p == 262) want = "config";
      if (state == 5 && unit_page(p) && !error(p)) want = "home";
      std::string got = Outcome(Printed([p] { Status_Dispatch(p, 0, 0); }));
      EXPECT_EQ(got, want) << "page " << p << " state " << int(state);
    }
  }
  // A missing unit goes home from its unit page; a lost one keeps its clear pages.
  cgi_image.unit_status[0].unit_state = 1;
  cgi_image.unit_config[0].unit_type = 1;
  EXPECT_EQ(Outcome(Printed([] { Status_Dispatch(110, 0, 0); })), "home");
}

// The rack picture and the tag list (page 170) need the view right on the
// rack's unit, as its other pages do.
TEST_F(StatusPage, RackPagesNeedTheViewRight) {
  cgi_image.user_table.unit_rights[0] = 0x0100;  // user 1 sees unit 2 only
  for (unsigned unit : {0u, 1u}) {
    cgi_image.unit_config[unit].unit_type = 15;
    cgi_image.unit_status[unit].unit_state = 1;
    for (uint8_t view : {0x00, 0x10}) {
      cgi_image.set_requests[unit][SLOT_CGI].view_select = view;
      const std::string page = Printed([unit] { Page_Render(170, unit, 0, 1); });
      const bool refused = page.find("#210</h1>") != std::string::npos;
      EXPECT_EQ(refused, unit == 0) << "unit " << unit + 1 << " view " << int(view) << "\n" << page;
      EXPECT_EQ(page.find("nrvstatus.cgi?213") != std::string::npos, unit == 1) << "unit " << unit + 1;
    }
  }
}

TEST_F(StatusPage, UnitFieldOfTheQuery) {
  struct {
    uint64_t field;
    unsigned unit, sub;
    bool overview, unit_page;
  } cases[] = {
      {0, 255, 0, false, false}, {5, 4, 0, true, false}, {6, 5, 0, true, false},
      {7, 6, 0, false, false},   {12, 1, 1, true, true}, {1, 0, 0, true, true},
  };
  for (auto& c : cases) {
    const uint64_t f[5] = {100, c.field, 1, 17, 4294967295u};
    StatusQuery q = Status_Cut_Query(f);
    EXPECT_EQ(q.unit, c.unit) << c.field;
    EXPECT_EQ(q.sub_selection, c.sub) << c.field;
    EXPECT_EQ(q.session, 4294967295u);
    EXPECT_EQ(Status_Unit_Allowed(100, q.unit), c.overview) << c.field;
    EXPECT_EQ(Status_Unit_Allowed(182, q.unit), c.overview) << c.field;
    EXPECT_EQ(Status_Unit_Allowed(110, q.unit), c.unit_page) << c.field;
  }
}

TEST_F(StatusPage, FixedPagesByteExact) {
  request_user_slot = 17;
  EXPECT_EQ(Printed([] { Print_Info_Page(210); }),
            "<html>\r\n<head>\r\n<title>NRV-LX/HB2 #210</title>\r\n"
            "<link rel=\"stylesheet\" type=\"text/css\" href=\"nrv-lx.css\">\r\n</head>\r\n"
            "<body style=\"background-color:#b2b6c2; background-image: url(images/rmbck4.jpg); "
            "background-repeat:no-repeat; background-attachment:fixed; margin-top:80px; padding:0px\">\r\n<center>\r\n"
            "<h1 style=\"color:#000000; font-size:18pt\">#210</h1>\r\n</center>\r\n</body>\r\n</html>\r\n");
  EXPECT_EQ(Printed([] { Page_Render(177, 1, 0, 1); }),
            std::string(CGI_HEADER) + "<html>\r\n<head>\r\n<title>NRV-LX/HB2</title>\r\n"
            "<meta http-equiv=\"refresh\" content=\"0; URL=nrvstatus.cgi?1000201174294967295\">\r\n</head>\r\n"
            "<body>\r\n</body>\r\n</html>\r\n");
  EXPECT_EQ(Printed([] { Page_Render(122, 3, 0, 1); }),
            std::string(CGI_HEADER) + "<html>\r\n<head>\r\n<title>NRV-LX</title>\r\n"
            "<meta http-equiv=\"refresh\" content=\"0; URL=nrvget.cgi?470401174294967295\">\r\n</head>\r\n"
            "<body>\r\n</body>\r\n</html>\r\n");
  // Pages off: the information page alone.
  cgi_image.general_settings.web_mode = 2;
  EXPECT_NE(Printed([] { Page_Render(100, 0, 0, 1); }).find("#210</h1>"), std::string::npos);
}

TEST_F(StatusPage, TemplateLines) {
  memcpy(cgi_image.unit_status[0].name, "R<1>", 5);
  const char line[] = "$1203$ $tx0210$ $x\n";
  EXPECT_EQ(Printed([&] { EXPECT_EQ(Substitute_Line(line, strlen(line), 110, 0, 0, 7), 8u); }),
            "R&lt;1&gt; #210 x\n\n");
  const char ids[] = "$0402$$0403$ $9999$|$tx12$\n";
  request_user_slot = 3;
  request_session = 42;
  EXPECT_EQ(Printed([&] { Substitute_Line(ids, strlen(ids), 100, 0, 0, 0); }), "030000000042 |tx12\n\n");
  // A line of placeholders far longer than the output line is cut, not overrun.
  std::string many;
  for (int i = 0; i < 80; i++) many += "$tx0661$$1203$";
  many += "\n";
  std::string out = Printed([&] { Substitute_Line(many.data(), many.size(), 110, 0, 0, 0); });
  EXPECT_EQ(out.size(), PAGE_LINE_ROOM - 1 + 1);
}

// The ids of the links in a printed navigation line, in order.
std::string Nav_Ids(unsigned page, unsigned unit) {
  Nav_Set_Page(page, unit, 0);
  const char line[] = "$1290$\n";
  std::string out = Printed([&] { Substitute_Line(line, strlen(line), page, unit, 0, 0); });
  std::string ids;
  std::regex id("<a href=\"[^\"]*\" id=\"([a-z]+)\"");
  for (auto m = std::sregex_iterator(out.begin(), out.end(), id); m != std::sregex_iterator(); ++m) {
    ids += (ids.empty() ? "" : " ") + (*m)[1].str();
  }
  return ids;
}

// Each entry of the navigation line shows to those whose rights open its page.
TEST_F(StatusPage, NavigationLineFollowsTheRights) {
  struct {
    uint8_t slot;
    uint32_t unit_rights, own_rights;
    unsigned page, unit, unit_type;
    const char* ids;
  } cases[] = {
      {17, 0, 0, 111, 0, 3, "home config access logic central signout"},
      {17, 0, 0, 100, 0, 2, "home logic central signout"},
      {1, 0x01, 0, 111, 0, 3, "home config signout"},            // view only: no door codes
      {1, 0x02, 3, 111, 0, 3, "home config access central signout"},
      {1, 0x02, 3, 110, 0, 2, "home config central signout"},    // door codes only on an access unit
      {1, 0x0100, 0, 110, 0, 2, "home signout"},                 // rights on unit 2, not unit 1
      {1, 0x0100, 0, 110, 1, 2, "home config signout"},
      {1, 0, 1, 180, 0, 2, "home central signout"},              // the supply page: no unit of its own
  };
  for (const auto& c : cases) {
    request_user_slot = c.slot;
    cgi_image.user_table.unit_rights[0] = c.unit_rights;
    cgi_image.user_table.own_rights[0] = c.own_rights;
    cgi_image.unit_config[c.unit].unit_type = static_cast<uint8_t>(c.unit_type);
    EXPECT_EQ(Nav_Ids(c.page, c.unit), c.ids) << "slot " << int(c.slot) << " page " << c.page;
  }
  // A unit with an output links the combination of its first output.
  request_user_slot = 17;
  cgi_image.unit_config[2].unit_type = 2;
  cgi_image.unit_status[2].output_count = 4;
  cgi_image.unit_status[2].output_type[3] = 9;
  EXPECT_EQ(Nav_Ids(110, 2), "home config combinations logic central signout");
  Nav_Set_Page(110, 2, 0);
  const char line[] = "$1290$\n";
  std::string out = Printed([&] { Substitute_Line(line, strlen(line), 110, 2, 0, 0); });
  EXPECT_NE(out.find("href=\"nrvget.cgi?4903041742949672"), std::string::npos) << out;
  EXPECT_NE(out.find("id=\"signout\" target=\"_top\">#2606</a>"), std::string::npos) << out;
  // A rack controller's configuration is its rack text page: no forwarding page between.
  cgi_image.unit_config[1].unit_type = 15;
  Nav_Set_Page(123, 1, 0);
  out = Printed([&] { Substitute_Line(line, strlen(line), 123, 1, 0, 0); });
  EXPECT_NE(out.find("href=\"nrvstatus.cgi?1710201174294967295\" id=\"config\""), std::string::npos) << out;
}

// Clear says under the heading what it cleared: every unit for the
// administrator, those a user may change for a user; no word without it.
TEST_F(StatusPage, ClearSaysWhatItCleared) {
  const char line[] = "$1290$\n";
  const struct {
    uint8_t slot;
    bool clear;
    const char* done;
  } cases[] = {{17, true, "<p class=\"done\" id=\"done\">#2688</p>"},
               {1, true, "<p class=\"done\" id=\"done\">#2689</p>"},
               {1, false, nullptr}};
  for (const auto& c : cases) {
    request_user_slot = c.slot;
    Status_Read_Snapshot(100);
    cgi_image.general_settings.web_mode = 1;
    if (c.clear) {
      std::string refusal = Printed([] { EXPECT_TRUE(Request_Clear_Alarms_Quiet(110, 0, 0)); });
      EXPECT_EQ(refusal, "");
    }
    Nav_Set_Page(100, 0, 0);
    std::string out = Printed([&] { Substitute_Line(line, strlen(line), 100, 0, 0, 0); });
    if (c.done) {
      EXPECT_NE(out.find(c.done), std::string::npos) << out;
      EXPECT_EQ(shared_segment->client_slots[SLOT_CGI].client_command, 100 + c.slot);
    } else {
      EXPECT_EQ(out.find("id=\"done\""), std::string::npos) << out;
    }
  }
}

// The overview, unit and supply pages refresh through their automatic pages;
// pages with forms and details stay as they are. Every page asks again when
// the browser brings it back from its back/forward cache.
TEST_F(StatusPage, RefreshThroughTheAutomaticPages) {
  struct {
    unsigned page, unit, index, sub;
    const char* target;  // the query after the refresh, or "" for none
  } cases[] = {
      {100, 0, 0, 0, "101010101"},  {102, 0, 0, 0, "101010101"}, {110, 1, 0, 0, "200020101"},
      {205, 3, 0, 0, "205040101"},  {180, 4, 0, 0, "181050101"}, {114, 1, 17, 0, "204021801"},
      {131, 0, 4, 2, "221210501"},  {173, 0, 2, 0, ""},          {171, 0, 0, 0, ""},
  };
  request_user_slot = 1;
  for (const auto& c : cases) {
    sub_selection = static_cast<uint8_t>(c.sub);
    Nav_Set_Page(c.page, c.unit, c.index);
    const char line[] = "$1291$\n";
    std::string out = Printed([&] { Substitute_Line(line, strlen(line), c.page, c.unit, c.index, 0); });
    std::string want =
        "<script>var held = false;\r\n" + std::string(TYPING_HOLDS_SCRIPT) + BACK_CACHE_SCRIPT + "</script>";
    if (*c.target) {
      // In place of the page in the history; without scripts by the meta refresh.
      std::string url = "nrvstatus.cgi?" + std::string(c.target) + "4294967295";
      want += "\n<noscript><meta http-equiv=\"refresh\" content=\"10; url=" + url + "\"></noscript>";
      want += "\n<script>setTimeout(function () { location.replace(\"" + url + "\"); }, 10000);</script>";
    }
    want += "\n\n";
    EXPECT_EQ(out, want) << "page " << c.page;
  }
  sub_selection = 0;
}

// Page 169 flips the user's layout bit and marks the user table; the write-back
// stores the mask and the marks, and keeps the daemon's changes made meanwhile.
TEST_F(StatusPage, LayoutToggleWritesBackOnlyItsBits) {
  shared_segment->sessions[1] = {1, {}, 77, 10, "b", 0};
  shared_segment->user_table.view_options[0] = 0x1;
  // User 2 may see unit 1 only: on unit 2 the page changes nothing.
  shared_segment->user_table.unit_rights[1] = 0x01;
  Status_Read_Snapshot(169);
  request_user_slot = 2;
  request_session = 77;
  ASSERT_TRUE(Check_Session(169));
  Printed([] { Page_Render(169, 1, 0, 1); });
  EXPECT_FALSE(users_dirty);
  EXPECT_EQ(cgi_image.user_table.view_options[0], 0x1u);
  Status_Read_Snapshot(169);
  request_user_slot = 2;
  request_session = 77;
  ASSERT_TRUE(Check_Session(169));
  shared_segment->user_table.unit_rights[5] = 0x12;  // the daemon, meanwhile
  shared_segment->unit_config[2].serial = 99;
  Printed([] { Page_Render(169, 0, 0, 1); });
  Status_Write_Back(0);
  EXPECT_EQ(shared_segment->user_table.view_options[0], 0x3u);
  EXPECT_EQ(shared_segment->user_table.changed, 1);
  EXPECT_EQ(shared_segment->client_slots[SLOT_CGI].users_changed, 1);
  EXPECT_EQ(shared_segment->user_table.unit_rights[5], 0x12u);
  EXPECT_EQ(shared_segment->unit_config[2].serial, 99u);
  EXPECT_NE(shared_segment->sessions[1].last_access, 10);
}

// While the user file is owed (its last save failed), the layout switch
// says that it was taken but is not saved yet; otherwise it says nothing.
TEST_F(StatusPage, LayoutToggleWhileTheUserFileIsOwedSaysItIsNotSavedYet) {
  shared_segment->sessions[1] = {1, {}, 77, 10, "b", 0};
  shared_segment->user_table.unit_rights[1] = 0x01;
  char here[4096];
  ASSERT_TRUE(getcwd(here, sizeof here));
  ASSERT_EQ(chdir(NRV_WEB_SOURCE), 0);  // the page's template
  for (uint32_t owed : {0u, uint32_t{RECORD_OWED_CONFIG}, uint32_t{RECORD_OWED_USERS}}) {
    SCOPED_TRACE(owed);
    shared_segment->reserved.records_owed = owed;
    Status_Read_Snapshot(169);
    request_user_slot = 2;
    request_session = 77;
    ASSERT_TRUE(Check_Session(169));
    const std::string page = Printed([] { Page_Render(169, 0, 0, 1); });
    EXPECT_EQ(page.find("#2660") != std::string::npos, owed == RECORD_OWED_USERS) << page;
  }
  shared_segment->reserved.records_owed = 0;
  ASSERT_EQ(chdir(here), 0);
}

}  // namespace
