// The unit page frame and the central unit's page on a working image: who
// sees a page and who gets its buttons, the buttons per unit type, the tab
// bar a unit type gets, the rack controller's redirect and the refresh
// targets, and the central page's voltage states.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/client_slot.h"
#include "common/shm.h"
#include "tests/web/printed.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_session.h"
#include "web/config/config_html.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"
#include "web/common/form_refusals.h"
#include "web/common/cgi_pages.h"

namespace {

void Fill_Texts() {
  uint32_t at = 1;
  for (int n = 0; n < TEXT_COUNT; n++) {
    shared_segment->text_offsets[n] = static_cast<uint16_t>(at);
    at += static_cast<uint32_t>(snprintf(shared_segment->text_pool + at, 8, "#%d", n)) + 1;
  }
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ConfigPage : public ::testing::Test {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    memset(shared_segment, 0, sizeof *shared_segment);
    Fill_Texts();
    memset(&cgi_image, 0, sizeof cgi_image);
    cgi_program = &CONFIG_PROGRAM;
    request_user_slot = 17;
    request_session = 4294967295u;
    page_printed = false;
    // A new request: what an earlier case's post refused is forgotten.
    Clear_Refusals();
    post_refused = false;
    page_notice = nullptr;
    cgi_image.general_settings.web_mode = 1;
    cgi_image.unit_config[0].unit_type = 2;
    cgi_image.unit_config[0].sensor_type[0] = 10;
    cgi_image.unit_config[0].sensor_type[1] = 16;
  }
  std::string Page(unsigned unit, unsigned sub) {
    page_printed = false;
    return Printed([&] { Show_Config_Page(47, unit, sub, 1); });
  }
};

TEST_F(ConfigPage, RightsMatrix) {
  const std::string no_rights = Printed([] { Print_No_Rights_Page(); });
  ASSERT_TRUE(Has(no_rights, "#210"));
  struct Case {
    unsigned slot;
    uint8_t unit_byte, own_word, web_mode;
    unsigned unit;
    bool page, buttons;
  };
  const Case cases[] = {
      {17, 0, 0, 1, 0, true, true},   {17, 0, 0, 0, 0, true, false},  {17, 0, 0, 2, 0, false, false},
      {17, 0, 0, 1, 4, true, true},   {17, 0, 0, 2, 4, false, false}, {2, 0, 3, 1, 0, false, false},
      {2, 1, 0, 1, 0, true, false},   {2, 2, 0, 1, 0, true, true},    {2, 2, 0, 0, 0, true, false},
      {2, 2, 0, 2, 0, false, false},  {2, 4, 0, 1, 0, true, false},   {2, 6, 0, 1, 0, true, true},
      {2, 7, 0, 0, 0, true, false},   {2, 0xFF, 0, 1, 4, false, false}, {2, 0, 1, 1, 4, true, false},
      {2, 0, 2, 1, 4, true, true},    {2, 0, 2, 0, 4, true, false},   {2, 0, 3, 2, 4, false, false},
  };
  for (const Case& c : cases) {
    request_user_slot = static_cast<uint8_t>(c.slot);
    cgi_image.general_settings.web_mode = c.web_mode;
    cgi_image.user_table.unit_rights[1] = c.unit_byte;
    cgi_image.user_table.own_rights[1] = c.own_word;
    const std::string page = Page(c.unit, 0);
    const std::string where = "slot " + std::to_string(c.slot) + " byte " + std::to_string(c.unit_byte) + " word " +
                              std::to_string(c.own_word) + " mode " + std::to_string(c.web_mode) + " unit " +
                              std::to_string(c.unit);
    if (!c.page) {
      EXPECT_EQ(page, Printed([] { Print_No_Rights_Page(); })) << where;
      EXPECT_TRUE(page_printed) << where;
      continue;
    }
    EXPECT_TRUE(Has(page, "<form action=/nrvget.cgi?67")) << where;
    EXPECT_EQ(Has(page, "name=\"ok\""), c.buttons) << where;
    EXPECT_EQ(Has(page, "name=\"reset\""), c.buttons) << where;
  }
}

TEST_F(ConfigPage, ButtonsByUnitTypeAndTab) {
  struct Case {
    uint8_t type, sensor_type, page_state;
    bool info, progmode, remove;
  };
  const Case cases[] = {
      {2, 10, 0, true, false, false},  {2, 18, 0, true, false, false}, {2, 16, 0, false, false, false},
      {4, 10, 0, true, false, false},  {4, 12, 0, false, false, false}, {8, 30, 0, false, false, false},
      {9, 30, 0, true, false, false},  {22, 30, 0, true, false, false}, {18, 82, 0, true, false, false},
      {19, 30, 0, false, false, false}, {3, 10, 0, false, false, false}, {11, 0, 0, true, false, false},
      {21, 0, 0, true, true, false},   {21, 0, 1, true, false, true},  {11, 0, 1, true, false, true},
  };
  for (const Case& c : cases) {
    cgi_image.unit_config[1].unit_type = c.type;
    cgi_image.unit_config[1].sensor_type[0] = c.sensor_type;
    strcpy(cgi_image.unit_config[1].message_text[0], "Fan \"A\"");
    shared_segment->client_slots[SLOT_CGI].page_state = c.page_state;
    const std::string page = Page(1, 0);
    const std::string where = "type " + std::to_string(c.type) + " sensor " + std::to_string(c.sensor_type);
    EXPECT_TRUE(Has(page, "name=\"ok\"")) << where;
    EXPECT_EQ(Has(page, "name=\"info\""), c.info) << where;
    if (c.info) {
      EXPECT_TRUE(Has(page, c.page_state ? "title=\"#640\" value=\"#634\"" : "title=\"#638\" value=\"#632\""));
    }
    EXPECT_EQ(Has(page, "name=\"progmode\" title=\"#123\" value=\"#124\""), c.progmode) << where;
    EXPECT_EQ(Has(page, "name=\"remove\" value=\"#216 Fan &quot;A&quot;\""), c.remove) << where << page;
  }
}

TEST_F(ConfigPage, TabBarsByUnitType) {
  // A power module on sub-index 7 with module 2 present: tabs 7..9, the second selected.
  UnitConfig& config = cgi_image.unit_config[0];
  config.unit_type = 9;
  config.module_mask = 0x05;
  std::string page = Page(0, 7);
  EXPECT_EQ(shared_segment->set_requests[0][SLOT_CGI].module_select, 2);
  EXPECT_TRUE(Has(page, "<td class=\"nactive_big_info\"><a href=\"nrvget.cgi?470107174294967295\""));
  EXPECT_TRUE(Has(page, "<td class=\"active_big_info\"><a href=\"nrvget.cgi?470108174294967295\"")) << page;
  EXPECT_TRUE(Has(page, "<td class=\"nactive_big_info\"><a href=\"nrvget.cgi?470109174294967295\""));
  // Type 23 gets the twelve small tabs, type 7 six big ones with texts 111 and 112.
  config.unit_type = 23;
  page = Page(0, 11);
  EXPECT_TRUE(Has(page, "<td class=\"active_info\"><a href=\"nrvget.cgi?470112174294967295\""));
  EXPECT_FALSE(Has(page, "nrvget.cgi?470113"));
  config.unit_type = 7;
  page = Page(0, 0);
  EXPECT_TRUE(Has(page, "title=\"#111\"> 5 </a>"));
  EXPECT_TRUE(Has(page, "title=\"#112\"> 6 </a>"));
  // A cooling unit shows the four tabs of the device chosen, device 0 for a choice it lacks.
  config.unit_type = 6;
  cgi_image.unit_status[0].sensor_count = 8;
  cgi_image.set_requests[0][SLOT_CGI].device_select = 1;
  EXPECT_TRUE(Has(Page(0, 5), "<td class=\"active_big_info\"><a href=\"nrvget.cgi?470106174294967295\""));
  cgi_image.set_requests[0][SLOT_CGI].device_select = 5;
  EXPECT_TRUE(Has(Page(0, 5), "<td class=\"active_big_info\"><a href=\"nrvget.cgi?470102174294967295\""));
  // Unknown and empty types: title, no tabs, no body.
  config.unit_type = 200;
  page = Page(0, 0);
  EXPECT_TRUE(Has(page, "#109 1 [#1000]"));
  EXPECT_FALSE(Has(page, "<tr class=\"item\">"));
}

TEST_F(ConfigPage, RedirectRefreshAndTitleRow) {
  cgi_image.unit_config[2].unit_type = 15;
  EXPECT_EQ(Page(2, 0),
            std::string(CGI_HEADER) + "<html>\r\n<head>\r\n<title>NRV-LX/HB2</title>\r\n"
            "<meta http-equiv=\"refresh\" content=\"0; URL=nrvstatus.cgi?1710301174294967295\">\r\n"
            "</head>\r\n<body>\r\n</body>\r\n</html>\r\n");
  cgi_image.unit_config[1].unit_type = 7;
  // The page goes on by itself only while its form is not typed into (and
  // by the refresh without scripts); one that returns to the overview says so.
  EXPECT_TRUE(Has(Page(1, 4), "<noscript><meta http-equiv=\"refresh\" content=\"10; url=nrvget.cgi?470205174294967295\">"
                              "</noscript>"));
  EXPECT_TRUE(Has(Page(1, 4), "location.replace(\"nrvget.cgi?470205174294967295\"); }, 10000);"));
  EXPECT_TRUE(Has(Page(1, 3), "content=\"120; url=nrvstatus.cgi?100010117"));
  EXPECT_TRUE(Has(Page(1, 3), "document.addEventListener(\"input\", function () { judge(typed()); });"));
  EXPECT_TRUE(Has(Page(1, 3), "<p class=\"note\" id=\"returns\" data-stays=\"#2692\">#2608 #2691</p>"));
  EXPECT_FALSE(Has(Page(1, 4), "id=\"returns\""));
  // Title and heading name the unit and the page; the way back says where it goes.
  EXPECT_TRUE(Has(Page(1, 3), "<title>NRV-LX/HB2 #109 2 [#807] - #2601</title>"));
  EXPECT_TRUE(Has(Page(1, 3), "<h1 style=\"color:#000000; font-size:18pt\">#109 2 [#807]</h1>"));
  EXPECT_TRUE(Has(Page(1, 3), "id=\"back\" class=\"way\">#1024</a>"));
  EXPECT_TRUE(Has(Page(1, 3), "id=\"home\" class=\"way\" title=\"#1120\">#2600</a>"));
  // The name field is text; a cooling-device slot links its own status page.
  strcpy(cgi_image.unit_status[0].name, "<i>x</i>");
  cgi_image.unit_config[0].sensor_type[2] = 108;
  std::string page = Page(0, 2);
  EXPECT_TRUE(Has(page, "name=\"p020\" size=10 maxlength=10 value=\"&lt;i&gt;x&lt;/i&gt;\"")) << page;
  // The unit pads its name with blanks; the field shows it without, so a key typed at its end counts.
  strcpy(cgi_image.unit_status[0].name, "IO-Rack1  ");
  EXPECT_TRUE(Has(Page(0, 2), "name=\"p020\" size=10 maxlength=10 value=\"IO-Rack1\">"));
  EXPECT_TRUE(Has(page, "href=\"nrvstatus.cgi?1310103174294967295\""));
  EXPECT_TRUE(Has(Page(0, 1), "href=\"nrvstatus.cgi?1100102174294967295\""));
  // Sub-index 255 (field 00) reads no slot and posts back as field 00.
  page = Page(0, 255);
  EXPECT_TRUE(Has(page, "<form action=/nrvget.cgi?670100174294967295"));
  EXPECT_TRUE(Has(page, "href=\"nrvstatus.cgi?1100100174294967295\""));
  // The serial and version row follows the hardware generation byte; type 7 shows its version always.
  cgi_image.unit_config[0].serial = 4711;
  cgi_image.unit_config[0].version = 0x21;
  EXPECT_FALSE(Has(Page(0, 0), "04711 / V2.1"));
  cgi_image.system_state.hw_generation = 1;
  EXPECT_TRUE(Has(Page(0, 0), "04711 / V2.1"));
}

// The page after a post names each field it did not take as typed, beside the
// field or, for a field it no longer shows, at the end; a post it took whole
// prints no note. A page showing entries it did not store does not return to
// the overview by itself, and says so.
TEST_F(ConfigPage, RefusedFieldsSayWhy) {
  struct {
    const char* form;
    const char* note;    // the field's note and its reason text, or "" for none
    const char* name;    // the unit name afterwards
    bool held;           // entries not stored: the page stays, and says so
  } cases[] = {
      {"p020=K%C3%BChl&ok=OK", "id=\"refused-p020\">#2613", "Khl", false},
      {"p020=K%C3%BChlung+S%C3%BCd&ok=OK", "id=\"refused-p020\">#2612", "IO-1", true},
      {"p020=abcdefghijk&ok=OK", "id=\"refused-p020\">#2611", "IO-1", true},
      {"p020=Rack+7&ok=OK", "", "Rack 7", false},
      {"p022=abcdefghijklmnopqrstuvw&ok=OK", "id=\"refused-p022\">#2611", "IO-1", true},
      {"p023=900&ok=OK", "id=\"refused-p023\">#2615", "IO-1", true},
      {"p3004=x&ok=OK", "id=\"refused-p3004\">#2620: &quot;x&quot; #2616", "IO-1", true},
  };
  for (const auto& c : cases) {
    strcpy(cgi_image.unit_status[0].name, "IO-1");
    Clear_Refusals();
    setenv("REQUEST_METHOD", "GET", 1);
    setenv("QUERY_STRING", c.form, 1);
    page_printed = false;
    std::string page = Printed([] { Show_Config_Page(67, 0, Apply_Unit_Post(0, 0), 0); });
    EXPECT_STREQ(cgi_image.unit_status[0].name, c.name) << c.form;
    if (*c.note) {
      EXPECT_TRUE(Has(page, c.note)) << c.form << "\n" << page;
      EXPECT_TRUE(Has(page, "<p class=\"refused\" id=\"refused\">#2610</p>")) << c.form;
    } else {
      EXPECT_FALSE(Has(page, "refused")) << c.form;
    }
    EXPECT_EQ(Has(page, "<noscript><meta http-equiv=\"refresh\""), !c.held) << c.form;
    EXPECT_EQ(Has(page, "var mend = true,"), c.held) << c.form;
    EXPECT_TRUE(Has(page, c.held ? "id=\"returns\" data-stays=\"#2692\">#2692</p>"
                                 : "id=\"returns\" data-stays=\"#2692\">#2608 #2691</p>"))
        << c.form;
  }
  unsetenv("QUERY_STRING");
}

TEST_F(ConfigPage, CentralUnitPage) {
  GeneralSettings& g = cgi_image.general_settings;
  strcpy(g.supply_name[0], "Netz <A>");
  strcpy(g.voltage_input_name[2], "Eingang 3");
  g.voltage_word_a[2] = 250;
  g.words_572[2] = -20;
  SystemState& s = cgi_image.system_state;
  s.voltage[2] = 231;
  const uint8_t states[] = {4, 5, 6, 0, 7};
  const char* shown[] = {"[#244]", "[#247]", "[#248]", "[#241]", "[#241]"};
  for (int i = 0; i < 5; i++) {
    s.voltage_state[2] = states[i];
    std::string page = Page(4, 2);
    EXPECT_TRUE(Has(page, std::string("231 V ") + shown[i])) << page;
  }
  std::string page = Page(4, 2);
  EXPECT_TRUE(Has(page, "<form action=/nrvget.cgi?670503174294967295"));
  EXPECT_TRUE(Has(page, "name=\"p041\" size=10 maxlength=10 value=\"Netz &lt;A&gt;\""));
  EXPECT_TRUE(Has(page, "name=\"p045\" size=20 maxlength=20 value=\"Eingang 3\""));
  EXPECT_TRUE(Has(page, "name=\"p046\" size=3 maxlength=3 value=\"250\""));
  EXPECT_TRUE(Has(page, "name=\"p052\" size=3 maxlength=3 value=\"-20\""));
  EXPECT_TRUE(Has(page, "<td class=\"active_big_info\"><a href=\"nrvget.cgi?470503174294967295\""));
  EXPECT_TRUE(Has(page, "href=\"nrvstatus.cgi?1800501174294967295\""));
  // A sub-index past the six inputs shows and posts the first.
  page = Page(4, 9);
  EXPECT_TRUE(Has(page, "<form action=/nrvget.cgi?670501174294967295"));
  EXPECT_TRUE(Has(page, "<td class=\"active_big_info\"><a href=\"nrvget.cgi?470501174294967295\""));
}

}  // namespace
