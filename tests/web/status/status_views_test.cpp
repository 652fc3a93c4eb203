// The views of the other unit kinds on a working image in a private board:
// number formats, the rack form's field rules and busy word, the wireless-32
// rows and layout, the cooling device choice, the liquid-cooling state line
// and the power cursors.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "common/vam_busy.h"
#include "common/vam_request.h"
#include "tests/test_files.h"
#include "tests/test_regex.h"
#include "web/common/form_stamp.h"
#include "tests/web/stamp_text.h"
#include "common/xml_text.h"
#include "tests/web/printed.h"
#include "tests/web/stamp_text.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_session.h"
#include "web/common/cgi_post.h"
#include "web/common/form_refusals.h"
#include "web/common/form_stamp.h"
#include "web/common/tab_classes.h"
#include "web/status/status_later.h"
#include "web/status/status_request.h"
#include "web/status/status_template.h"
#include "web/status/view_common.h"
#include "web/status/view_vam.h"

namespace {

// Every language text n reads "#n".
void Fill_Texts() {
  uint32_t at = 1;
  for (int n = 0; n < TEXT_COUNT; n++) {
    shared_segment->text_offsets[n] = static_cast<uint16_t>(at);
    at += static_cast<uint32_t>(snprintf(shared_segment->text_pool + at, 8, "#%d", n)) + 1;
  }
}

std::string Placed(PlaceHandler handler, unsigned code, unsigned unit, unsigned index) {
  PageLine line = {};
  EXPECT_TRUE(handler(line, code, unit, index)) << code;
  return line.text;
}

class Views : public ::testing::Test {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    memset(shared_segment, 0, sizeof *shared_segment);
    Fill_Texts();
    memset(&cgi_image, 0, sizeof cgi_image);
    cgi_program = &STATUS_PROGRAM;
    request_user_slot = 17;
    request_session = 4294967295u;
    cgi_image.general_settings.web_mode = 1;
    rights_level = 2;
    vam_busy_timed_out = false;
    Clear_Refusals();  // a new request: what an earlier case refused is forgotten
    ASSERT_EQ(chdir(NRV_WEB_SOURCE), 0);
  }
  // A rack of 12 height units whose height unit 1 holds a device of 4 units.
  void Rack() {
    cgi_image.unit_config[0].unit_type = 15;
    cgi_image.unit_status[0].sensor_count = 12;
    VamUnitData& r = shared_segment->vam_unit_data[0];
    r.rack_units[1] = 4;
    r.tag_offset[1] = 7;
    r.dev_class[1] = 3;
    strcpy(r.tag_name[1], "old");
    ASSERT_TRUE(Vam_Read_Unit(0, 1));
    vam_change_mask = 0;
    vam_changed_fields = 0;
  }
  // The same rack in the segment, as a post's request finds it: nothing on its way.
  void Rack_In_Segment() {
    memset(shared_segment, 0, sizeof *shared_segment);
    Fill_Texts();
    shared_segment->unit_config[0].unit_type = 15;
    shared_segment->unit_status[0].sensor_count = 12;
    shared_segment->general_settings.web_mode = 1;
    strcpy(shared_segment->unit_status[0].name, "Rack-A");
    strcpy(shared_segment->vam_unit_data[0].tag_name[1], "old");
  }
  // A new request of page (172 the rack texts, 174 a height unit's form)
  // posting form: its snapshot taken, the post not yet applied.
  void Begin_Post(unsigned page, const std::string& form) {
    setenv("REQUEST_METHOD", "GET", 1);
    setenv("QUERY_STRING", form.c_str(), 1);
    Cgi_Post_New_Request();
    Status_Read_Snapshot(page);
    Clear_Refusals();
  }
  void TearDown() override {
    unsetenv("REQUEST_METHOD");
    unsetenv("QUERY_STRING");
  }
};

using StatusViews = Views;
using Vam = Views;
using Wl32 = Views;

TEST_F(StatusViews, SignedNumbersKeepOneSign) {
  const struct {
    int32_t tenths;
    const char* text;
  } cases[] = {{1234, "123.4"}, {-5, "-0.5"}, {-1234, "-123.4"}, {0, "0.0"}, {INT32_MIN, "-214748364.8"}};
  for (const auto& c : cases) {
    PageLine line = {};
    Place_Tenths(line, c.tenths);
    EXPECT_STREQ(line.text, c.text) << c.tenths;
  }
  cgi_image.unit_config[0].unit_type = 7;
  cgi_image.unit_status[0].sensor_value[1] = -1500;
  EXPECT_EQ(Placed(Place_Cooling, 1340, 0, 0), "-1.5");
  cgi_image.unit_status[0].sensor_value[1] = 2345;
  EXPECT_EQ(Placed(Place_Cooling, 1340, 0, 0), "2.3");
}

TEST_F(StatusViews, TabClassesByStatus) {
  EXPECT_STREQ(Tab_Class(TAB_ACTIVE, 6), "class=\"active_warn\"");
  EXPECT_STREQ(Tab_Class(TAB_NACTIVE_BIG, 6), "class=\"nactive_big_warn\"");
  const char* want[] = {"info", "info", "alarm", "alarm", "ok",    "alarm", "warn", "alarm",
                        "alarm", "black", "blue", "warn", "warn", "ok",   "blue", "blue",
                        "blue", "blue", "blue", "alarm", "black", "black", "warn"};
  for (unsigned s = 0; s < TAB_STATUS_COUNT; s++) EXPECT_STREQ(Tab_Word(s), want[s]) << s;
  EXPECT_STREQ(Tab_Word(200), "info");
}

TEST_F(StatusViews, CoolingDeviceChoiceStaysInsideTheUnit) {
  cgi_image.unit_config[0].unit_type = 6;
  const struct {
    uint8_t sensors;
    unsigned index;  // query index field - 1
    uint8_t want;
  } cases[] = {{12, 17, 1}, {12, 19, 0}, {12, 18, 2}, {12, 5, 2}, {60, 31, 0}, {60, 25, 9}, {60, 26, 0}};
  for (const auto& c : cases) {
    cgi_image.unit_status[0].sensor_count = c.sensors;
    Printed([&] { Show_Cooling(114, 0, c.index); });
    EXPECT_EQ(shared_segment->set_requests[0][SLOT_CGI].device_select, c.want) << int(c.sensors) << " " << c.index;
  }
  // A stored choice past the count shows the master.
  cgi_image.unit_status[0].sensor_count = 4;
  shared_segment->set_requests[0][SLOT_CGI].device_select = 7;
  EXPECT_EQ(Placed(Place_Cooling, 1920, 0, 0), "Master");
  // Unit 4 is a supply unit: nothing is written.
  Printed([] { Show_Cooling(114, 4, 20); });
}

TEST_F(StatusViews, DeviceTabTakesTheWorstOfThreeSlots) {
  cgi_image.unit_status[0].sensor_count = 8;
  const struct {
    uint8_t s[3];
    const char* picture;
  } cases[] = {{{6, 5, 4}, "wem_a"}, {{6, 4, 4}, "wem_w"}, {{4, 4, 4}, "wem_g"}, {{4, 4, 8}, "wem_a"}};
  for (const auto& c : cases) {
    memcpy(cgi_image.unit_status[0].message_status + 4, c.s, 3);
    EXPECT_NE(Placed(Place_Cooling, 1911, 0, 0).find(std::string("images/") + c.picture), std::string::npos);
  }
  EXPECT_EQ(Placed(Place_Cooling, 1912, 0, 0), "<img src=\"images/wem_b.gif\" border=0>");
}

// The liquid-cooling page's state line: a picture of the unit's state,
// named by its code, and no number an operator would have to look up.
TEST_F(StatusViews, LiquidCoolingStateLineIsAPictureOfTheState) {
  cgi_image.unit_config[0].unit_type = 7;
  const struct {
    int32_t faults, warnings;
    const char* picture;
  } cases[] = {{0x80, 0x200, "images/zob03.gif"}, {0, 0x200, "images/zob04.gif"}, {0, 0, "images/zob06.gif"}};
  for (const auto& c : cases) {
    cgi_image.unit_status[0].sensor_value[2] = c.faults;
    cgi_image.unit_status[0].sensor_value[3] = c.warnings;
    const std::string page = Printed([] { Show_Liquid_Cooling(115, 0); });
    const size_t at = page.find("<p class=\"state\"");
    ASSERT_NE(at, std::string::npos) << page;
    const std::string line = page.substr(at, page.find('\n', at) - at);
    EXPECT_NE(line.find(c.picture), std::string::npos) << line;
    const std::string shown = std::regex_replace(line, std::regex("<[^>]*>"), "");
    EXPECT_FALSE(std::regex_search(shown, std::regex("[0-9]"))) << line;
  }
}

// The liquid-cooling page's state marks: each names what it shows in its
// title, and tells its state in the word that the page's style sheet shows
// for the colour the mark was printed in, never by colour alone.
TEST_F(StatusViews, LiquidCoolingMarksTellTheirStateInAWord) {
  // Which word class the style sheet shows for each colour of a mark.
  std::map<std::string, std::string> word_of;
  const std::string css = Read_File(std::string(NRV_WEB_SOURCE) + "/nrv-lx.css");
  const std::regex rule("td\\.mark\\[data-colour=\"([^\"]*)\"\\] \\.([a-z]+)");
  for (std::sregex_iterator m(css.begin(), css.end(), rule), e; m != e; ++m) word_of[(*m)[1]] = (*m)[2];
  ASSERT_FALSE(word_of.empty()) << css;
  const char *alarm = "#201", *warning = "#203", *ok = "#202", *none = "#1062";
  const struct {
    const char* title;
    int32_t fitted, faults, warnings, temperature;  // V[27], V[2], V[3], V[21]
    const char* word;
  } cases[] = {
      {"#698 1: #146", 1, 0x1, 0, 0, alarm},          {"#698 1: #146", 1, 0x2, 0, 0, ok},
      {"#698 2: #147", 1, 0x2, 0, 0, none},           {"#698 2: #157", 5, 0, 0, 0, none},
      {"#698 3: #158", 4, 0x1000, 0, 0, alarm},       {"#698 3: #158", 4, 0x800, 0, 0, ok},
      {"#698 1: #321 2, #131", 1, 0, 0x2, 0, warning}, {"#698 1: #321 2, #131", 1, 0, 0x1, 0, ok},
      {"#698 3: #321 6, #135", 3, 0, 0x20, 0, none},  {"#150", 0, 0x10, 0, 0, alarm},
      {"#151", 0, 0x10, 0, 0, ok},                    {"#140", 0, 0, 0x400, 0, warning},
      {"#699", 0, 0, 0, 241, alarm},                  {"#699", 0, 0, 0, 240, ok},
      {"#1809, #139", 0, 0, 0x200, 0, warning},       {"#1809, #139", 0, 0, 0x100, 0, ok},
  };
  cgi_image.unit_config[0].unit_type = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.title << " fitted " << c.fitted << " faults " << c.faults << " warnings "
                                    << c.warnings);
    int32_t* v = cgi_image.unit_status[0].sensor_value;
    v[27] = c.fitted, v[2] = c.faults, v[3] = c.warnings, v[21] = c.temperature;
    const std::string page = Printed([] { Show_Liquid_Cooling(115, 0); });
    const size_t at = page.find(std::string("title=\"") + c.title + "\"");
    ASSERT_NE(at, std::string::npos) << page;
    const size_t start = page.rfind("<td", at);
    const std::string mark = page.substr(start, page.find("</td>", at) - start);
    std::smatch colour;
    ASSERT_TRUE(std::regex_search(mark, colour, std::regex("^<td class=\"mark\" data-colour=\"([^\"]*)\""))) << mark;
    EXPECT_NE(mark.find("<span style=\"color:" + colour[1].str() + "\">"), std::string::npos) << "the dot's own colour";
    ASSERT_EQ(word_of.count(colour[1]), 1u) << "no word for the colour " << colour[1] << " in " << css;
    EXPECT_NE(mark.find("<span class=\"w " + word_of[colour[1]] + "\"> " + c.word + "</span>"), std::string::npos)
        << mark;
  }
  // The message mark says its message's state in the state's own word; no
  // mark stands without a state behind it.
  cgi_image.unit_config[0].sensor_type[0] = 10;
  cgi_image.unit_status[0].sensor_count = 3;
  cgi_image.unit_status[0].message_status[0] = 5;
  const std::string page = Printed([] { Show_Liquid_Cooling(115, 0); });
  size_t marks = 0;
  for (size_t at = page.find("&#x25cf;"); at != std::string::npos; at = page.find("&#x25cf;", at + 1)) marks++;
  EXPECT_EQ(marks, 18u) << page;
  EXPECT_TRUE(std::regex_search(page, std::regex("&#x25cf;</span> #245</td>"))) << page;
}

TEST_F(StatusViews, OutletCursorStaysUntilSetAgain) {
  cgi_image.unit_config[0].unit_type = 18;
  cgi_image.unit_config[0].module_mask = 0x4;
  cgi_image.unit_status[0].sensor_value[22] = 57;
  cgi_image.unit_status[0].sensor_value[25] = -3;
  current_module = 2;
  EXPECT_EQ(Placed(Place_Power, 1572, 0, 0), "");
  EXPECT_EQ(Placed(Place_Power, 1581, 0, 0), "5.7");
  EXPECT_EQ(Placed(Place_Power, 1585, 0, 0), "23");
  EXPECT_EQ(Placed(Place_Power, 1575, 0, 0), "");
  EXPECT_EQ(Placed(Place_Power, 1581, 0, 0), "-0.3");
  current_module = 1;  // not fitted
  EXPECT_EQ(Placed(Place_Power, 1584, 0, 0), "dtoff");
  EXPECT_EQ(Placed(Place_Power, 1552, 0, 0), "#1062");
}

TEST_F(Vam, CurrentInTenths) {
  const struct {
    const char* text;
    int ok;
    int32_t tenths;
  } cases[] = {
      {"2,5", 1, 25},   {"2,75", 1, 27},  {"", 1, 0},      {"19.9", 1, 199}, {"0", 1, 0},    {"+3", 1, 30},
      {"-0", 1, 0},     {".5", 1, 5},     {"5.", 1, 50},   {"20", 0, 0},     {"-1", 0, 0},   {"2.5A", -1, 0},
      {"1e1", -1, 0},   {"12.3.4", -1, 0}, {"--5", -1, 0}, {"1-5", -1, 0},   {".", -1, 0},   {"+", -1, 0},
      {"1,2.3", -1, 0}, {"19.95", 0, 0}, {"-0.05", 0, 0}, {"19.90", 1, 199}, {"-0.00", 1, 0},
  };
  for (const auto& c : cases) {
    int32_t t = -99;
    EXPECT_EQ(Parse_Current_Tenths(c.text, &t), c.ok) << c.text;
    if (c.ok == CURRENT_TAKEN) {
      EXPECT_EQ(t, c.tenths) << c.text;
    }
  }
}

// The current as typed: no number is refused as such, a value cut to tenths
// and a decimal power taken by its whole part are stored and said so.
TEST_F(Vam, TypedNumbersTellWhatWasStored) {
  const struct {
    const char *name, *value;
    int32_t current, power;  // stored
    bool refused, stored_as;
  } cases[] = {
      {"p2126", "2.75", 27, 450, false, true},  {"p2126", "2,7", 27, 450, false, false},
      {"p2126", "12.3.4", 21, 450, true, false}, {"p2126", "--5", 21, 450, true, false},
      {"p2126", "1-5", 21, 450, true, false},    {"p2125", "500.5", 21, 500, false, true},
      {"p2125", "500,0", 21, 500, false, false}, {"p2125", "5.0.0", 21, 450, true, false},
      {"p2125", "70000", 21, 450, true, false},  {"p2125", "-9536", 21, 450, true, false},
  };
  for (const auto& c : cases) {
    Rack();
    Clear_Refusals();
    vam_work.current_da = 21;
    vam_work.power_w = 450;
    Vam_Apply_Field(0, 1, c.name, c.value, 0);
    EXPECT_EQ(vam_work.current_da, c.current) << c.value;
    EXPECT_EQ(vam_work.power_w, c.power) << c.value;
    EXPECT_EQ(Refused_Text(static_cast<unsigned>(atoi(c.name + 1))) != nullptr, c.refused) << c.value;
    EXPECT_EQ(Stored_As_Fields(), c.stored_as) << c.value;
  }
}

TEST_F(Vam, FieldRules) {
  // Rack units 4 -> 2 with tag offset 7: the offset goes too, two fields count.
  Rack();
  Vam_Apply_Field(0, 1, "p2114", "2", 0);
  EXPECT_EQ(vam_work.rack_units, 2);
  EXPECT_EQ(vam_work.tag_offset, 0);
  EXPECT_EQ(vam_change_mask, 0x6u);
  EXPECT_EQ(vam_changed_fields, 2);
  const struct {
    const char *name, *value;
    uint32_t mask;
  } cases[] = {
      {"p2113", "new", 0x8},           {"p2113", "old", 0},           {"p2113", "123456789012345678901", 0},
      {"p2114", "13", 0},              {"p2114", "0", 0},             {"p2121", "300", 0},
      {"p2121", "0", 0},               {"p2121", "9", 0x2000},        {"p2124", "10", 0},
      {"p2124", "9", 0x2},             {"p2125", "10000", 0},         {"p2125", "9999", 0x8000},
      {"p2126", "2.5A", 0},            {"p2127", "401", 0},           {"p2127", "400", 0x20000},
      {"p2100", "Halle", 0x80000000},  {"p2105", "123456789", 0},     {"x2113", "a", 0},
      {"p9999", "1", 0},               {"p67649", "new", 0},          {"p2121", "65545", 0},
  };
  for (const auto& c : cases) {
    Rack();
    Vam_Apply_Field(0, 1, c.name, c.value, 0);
    EXPECT_EQ(vam_change_mask, c.mask) << c.name << "=" << c.value;
  }
  // Class 0 only from 255; rack units 0 refuses every offset.
  Rack();
  vam_work.dev_class = 255;
  Vam_Apply_Field(0, 1, "p2121", "0", 0);
  EXPECT_EQ(vam_change_mask, 0x2000u);
  Rack();
  vam_work.rack_units = 0;
  Vam_Apply_Field(0, 1, "p2124", "0", 0);
  EXPECT_EQ(vam_change_mask, 0u);
}

TEST_F(Vam, UnitRecordFieldsStayInsideTheRack) {
  Rack();
  UnitConfig before = cgi_image.unit_config[0];
  for (unsigned h : {12u, 59u, 60u, 200u}) {
    for (const char* name : {"p2140", "p2142", "p2144", "p2146", "p2150", "p2154", "p2155"}) {
      Vam_Apply_Field(0, h, name, "1", 0);
    }
  }
  EXPECT_EQ(memcmp(&before, &cgi_image.unit_config[0], sizeof before), 0);
  Vam_Apply_Field(0, 11, "p2154", "1234567", 0);
  EXPECT_STREQ(cgi_image.unit_config[0].short_text_a[11], "1234567");
  Vam_Apply_Field(0, 11, "p2155", "12345678", 0);
  EXPECT_STREQ(cgi_image.unit_config[0].short_text_b[11], "");
  Vam_Apply_Field(0, 11, "p2150", "3", 0);
  Vam_Apply_Field(0, 11, "p2150", "4", 0);
  EXPECT_EQ(cgi_image.unit_config[0].schedule_mask[11], 0x8);
  EXPECT_EQ(cgi_image.unit_config[0].changed, 1);
}

// A rename from the rack page while the daemon takes an earlier rename:
// the new name's request bytes go back in place, so neither request is lost.
TEST_F(Vam, RenameHandsItsRequestOverWhileAnEarlierOneIsTaken) {
  SetRequest& live = shared_segment->set_requests[0][SLOT_CGI];
  shared_segment->unit_config[0].unit_type = 15;
  strcpy(shared_segment->unit_status[0].name, "Rack-A");
  strcpy(live.name, "Rack-A");
  live.name_changed = 1;
  live.name_request = 1;
  Status_Read_Snapshot(172);
  Vam_Apply_Field(0, 1, "p2106", "Rack-B", 0);
  ASSERT_TRUE(set_requests_dirty);
  // The daemon takes the earlier request between the copy-in and the write-back.
  Shm_Put_Byte(&live.name_changed, 0);
  Shm_Put_Byte(&live.name_request, 0);
  Status_Write_Back(0);
  EXPECT_STREQ(live.name, "Rack-B");
  EXPECT_EQ(live.name_changed, 1);
  EXPECT_EQ(live.name_request, 1);
}

// The request holds one change at a time, whoever asked for it: a post finds
// it free (the LED bits aside, which stay) or is refused and leaves it as it
// was. One post with a rack text and a height unit's field sends both.
TEST_F(Vam, TheRequestHoldsOneChangeAtATime) {
  const struct {
    const char* what;
    uint32_t flags;
    uint8_t index;
    bool taken;
  } before[] = {
      {"nothing on its way", 0, 0, true},
      {"LEDs on", VAM_REQ_LED_ON, 0, true},
      {"LEDs off", VAM_REQ_LED_OFF, 0, true},
      {"another height unit's post", 0x1000, 5, false},
      {"this height unit's post", VAM_REQ_TAG_NAME, 1, false},
      {"rack texts", VAM_REQ_U, 0, false},
      {"the daemon's tag name", VAM_REQ_TAG_NAME, 7, false},
      {"unitbus's tag position", VAM_REQ_TAG_POSITION | VAM_REQ_RACK_UNITS, 3, false},
      {"an inventory's second half", VAM_REQ_INVENTORY_2, 1, false},
  };
  const struct {
    const char* fields[2][2];
    uint32_t bits;
  } posts[] = {
      {{{"p2100", "NewPlace"}, {"", ""}}, VAM_REQ_U},
      {{{"p2113", "BothName"}, {"", ""}}, VAM_REQ_TAG_NAME},
      {{{"p2100", "NewPlace"}, {"p2113", "BothName"}}, VAM_REQ_U | VAM_REQ_TAG_NAME},
  };
  VamRequest& request = shared_segment->vam_request[0];
  for (const auto& b : before) {
    for (const auto& p : posts) {
      memset(&request, 0, sizeof request);
      Rack();
      request.flags = b.flags;
      request.tag_index = b.index;
      strcpy(request.location, "first");
      strcpy(request.tag_name, "first");
      const VamRequest was = request;
      for (const auto& f : p.fields)
        if (f[0][0]) Vam_Apply_Field(0, 1, f[0], f[1], 0);
      const std::string what = std::string(b.what) + ", post " + std::to_string(p.bits);
      const VamWrite written = Vam_Write_Request(0, 1);
      EXPECT_EQ(shared_segment->vam_unit_data[0].busy_word, 0u) << what;
      if (!b.taken) {
        EXPECT_EQ(written, VAM_WRITE_TAKING) << what;
        EXPECT_EQ(memcmp(&request, &was, sizeof request), 0) << what;
        continue;
      }
      EXPECT_EQ(written, VAM_WRITE_SENT) << what;
      EXPECT_EQ(request.flags, b.flags | p.bits) << what;
      EXPECT_STREQ(request.location, p.bits & VAM_REQ_U ? "NewPlace" : "first") << what;
      if (p.bits & VAM_REQ_TAG_NAME) {
        EXPECT_STREQ(request.tag_name, "BothName") << what;
        EXPECT_EQ(request.tag_index, 1) << what;
        EXPECT_EQ(request.rack_units, 4) << what << ": the other fields go along";
      } else {
        EXPECT_STREQ(request.tag_name, "first") << what;
      }
      // A page printed meanwhile shows the change as it will stand.
      ASSERT_TRUE(Vam_Read_Unit(0, 1));
      EXPECT_STREQ(vam_work.location, p.bits & VAM_REQ_U ? "NewPlace" : "") << what;
      EXPECT_STREQ(vam_work.tag_name, p.bits & VAM_REQ_TAG_NAME ? "BothName" : "old") << what;
    }
  }
}

// A post refused so takes nothing: the unit record's settings and the name
// stay, and the page after it shows the change on its way, not the post's.
TEST_F(Vam, ARefusedPostShowsWhatStands) {
  shared_segment->unit_config[0].unit_type = 15;
  shared_segment->unit_status[0].sensor_count = 12;
  shared_segment->general_settings.web_mode = 1;
  strcpy(shared_segment->unit_status[0].name, "Rack-A");
  strcpy(shared_segment->vam_unit_data[0].tag_name[1], "old");
  VamRequest& request = shared_segment->vam_request[0];
  request.flags = VAM_REQ_TAG_NAME;
  request.tag_index = 1;
  strcpy(request.tag_name, "first");
  const VamRequest was = request;
  setenv("REQUEST_METHOD", "GET", 1);
  setenv("QUERY_STRING", "p2106=Rack-B&p2140=1&p2146=2&p2154=late&p2113=second&p2122=db&end=1", 1);
  Cgi_Form_New_Request();
  Status_Read_Snapshot(174);
  EXPECT_EQ(Vam_Post(0, 1, false), 0);
  unsetenv("REQUEST_METHOD");
  unsetenv("QUERY_STRING");
  EXPECT_TRUE(vam_post_taking);
  EXPECT_EQ(memcmp(&request, &was, sizeof request), 0);
  EXPECT_STREQ(vam_work.tag_name, "first");
  EXPECT_STREQ(vam_work.dev_name, "");
  EXPECT_EQ(status_notice, nullptr);
  EXPECT_EQ(Vam_Note_Count(), 0u);
  EXPECT_FALSE(unit_config_dirty || set_requests_dirty);
  const UnitConfig& c = cgi_image.unit_config[0];
  EXPECT_EQ(c.relay_flag[1] + c.report_flag[1][2] + c.short_text_a[1][0] + c.changed, 0);
  EXPECT_STREQ(cgi_image.unit_status[0].name, "Rack-A");
}

// The rack text form as the page prints it now (its stamp first) and a
// post of it with some entries typed, both as the browser sends them.
class RackTexts : public Views {
 protected:
  void SetUp() override {
    Views::SetUp();
    shared_segment->unit_config[0].unit_type = 15;
    shared_segment->unit_status[0].sensor_count = 12;
    shared_segment->general_settings.web_mode = 1;
    // The unit reports its name, the controller its texts, in Latin-1.
    strcpy(shared_segment->unit_status[0].name, "R\xe4" "ck-A1");
    VamUnitData& r = shared_segment->vam_unit_data[0];
    strcpy(r.location, "K\xfc" "che");
    strcpy(r.room, "Room 4");
  }
  // The page's stamp and fields, as printed now (UTF-8, as the browser reads them).
  std::vector<std::pair<std::string, std::string>> Page() {
    Begin_Post(171, "");
    EXPECT_TRUE(Vam_Read_Unit(0, 1));
    char stamp[STAMP_ROOM + 1];
    Vam_Make_Stamp(0, 1, true, stamp);
    std::vector<std::pair<std::string, std::string>> page = {{"p999", stamp}};
    char shown[80];
    Xml_Text(shown, sizeof shown, cgi_image.unit_status[0].name, sizeof cgi_image.unit_status[0].name);
    page.push_back({"p2106", shown});
    for (const char* t : {vam_work.location, vam_work.building, vam_work.level, vam_work.room, vam_work.row,
                          vam_work.racknumber}) {
      Xml_Text(shown, sizeof shown, t, 33);
      page.push_back({"p" + std::to_string(2100 + page.size() - 2), shown});
    }
    return page;
  }
  // Posts page with the entries typed; the stamp left out for a script's post.
  void Send(std::vector<std::pair<std::string, std::string>> page,
            const std::vector<std::pair<std::string, std::string>>& entries, bool stamp = true) {
    std::string form;
    for (auto& [name, value] : page) {
      for (const auto& [field, typed] : entries)
        if (field == name) value = typed;
      if (stamp || name != "p999") form += name + "=" + Browser_Encoded(value) + "&";
    }
    Begin_Post(172, form + "ok=OK");
    Vam_Post(0, 1, true);
  }
  std::string Notice() { return status_notice ? status_notice : ""; }
  // The controller takes the request on its way: its record holds the texts.
  void Taken() {
    VamRequest& q = shared_segment->vam_request[0];
    VamUnitData& r = shared_segment->vam_unit_data[0];
    memcpy(r.location, q.location, sizeof r.location);
    memcpy(r.room, q.room, sizeof r.room);
    q.flags = 0;
  }
};

// Names and texts past ASCII posted as the page printed them are never
// typed, with the stamp and without: the typed row goes out, the
// controller's name and location stay as they are.
TEST_F(RackTexts, LettersPastAsciiPostedUntouchedAreNotTyped) {
  for (bool stamp : {true, false}) {
    SCOPED_TRACE(stamp ? "stamped" : "a script's post");
    memset(&shared_segment->vam_request[0], 0, sizeof(VamRequest));
    memset(&shared_segment->set_requests[0], 0, sizeof shared_segment->set_requests[0]);
    Send(Page(), {{"p2104", "Row 9"}}, stamp);
    EXPECT_EQ(Notice(), "#1253");
    EXPECT_EQ(Vam_Note_Count(), 0u);
    const VamRequest& q = shared_segment->vam_request[0];
    EXPECT_STREQ(q.row, "Row 9");
    EXPECT_STREQ(q.location, "K\xfc" "che") << "the untouched text goes along as it stands";
    EXPECT_STREQ(shared_segment->unit_status[0].name, "R\xe4" "ck-A1");
    EXPECT_EQ(shared_segment->set_requests[0][SLOT_CGI].name_request, 0);
  }
}

// The same post again (the browser's reload of its answer): what it typed
// is on its way, or with the controller, which is nobody else's change;
// read by the text's own rule ("Küche 2" is sent as "Kche 2"). Once another
// page changed the text, the post sent again is refused as stale.
TEST_F(RackTexts, APostSentAgainIsAlreadySent) {
  const struct {
    const char* typed;
    const char* sent;
  } cases[] = {{"Room 5", "Room 5"}, {"K\xc3\xbc" "che 2", "Kche 2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    memset(&shared_segment->vam_request[0], 0, sizeof(VamRequest));
    strcpy(shared_segment->vam_unit_data[0].room, "Room 4");
    const auto first = Page();
    Send(first, {{"p2103", c.typed}});
    EXPECT_EQ(Notice(), "#1253");
    const VamRequest sent = shared_segment->vam_request[0];
    EXPECT_STREQ(sent.room, c.sent);
    Send(first, {{"p2103", c.typed}});
    EXPECT_EQ(Notice(), "#1264") << "on its way";
    EXPECT_FALSE(vam_post_stale);
    EXPECT_EQ(Vam_Note_Count(), 0u);
    EXPECT_EQ(memcmp(&shared_segment->vam_request[0], &sent, sizeof sent), 0);
    Taken();
    Send(first, {{"p2103", c.typed}});
    EXPECT_EQ(Notice(), "#1264") << "with the controller";
    // Another page changes the room; the first one's post again is stale.
    Send(Page(), {{"p2103", "Room 6"}});
    EXPECT_EQ(Notice(), "#1253");
    Taken();
    Send(first, {{"p2103", c.typed}});
    EXPECT_TRUE(vam_post_stale);
    EXPECT_EQ(Vam_Note_Count(), 1u);
    EXPECT_NE(Vam_Refused_Text(2103), nullptr);
    EXPECT_EQ(shared_segment->vam_request[0].flags, 0u);
  }
}

// One answer for one rack post: the unit record's part is written back
// before the request goes to the controller. Another tab's write-back of
// the same unit record between this post's snapshot and its own makes it
// stale: nothing of it is written, the tag name's request included, and the
// fields it typed are named and show the entries again beside what stands.
TEST_F(Vam, AStaleWriteBackSendsNoRequest) {
  const struct {
    unsigned page;
    const char* form;
    const char* other_tab;  // what another tab wrote meanwhile: "" nothing
    uint32_t flags;         // the request afterwards
    std::vector<unsigned> named;
  } cases[] = {
      {174, "p2154=late&p2113=second&p2122=db&end=1", "", VAM_REQ_TAG_NAME | 0x1000, {}},
      {174, "p2154=late&p2113=second&p2122=db&end=1", "short text", 0, {2154, 2113, 2122}},
      {172, "p2106=Rack-B&p2100=NewPlace&end=1", "", VAM_REQ_U, {}},
      {172, "p2106=Rack-B&p2100=NewPlace&end=1", "name", 0, {2106, 2100}},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.form) + " after " + c.other_tab;
    Rack_In_Segment();
    UnitConfig& config = shared_segment->unit_config[0];
    SetRequest& name_request = shared_segment->set_requests[0][SLOT_CGI];
    Begin_Post(c.page, c.form);
    if (std::string(c.other_tab) == "short text") strcpy(config.short_text_a[1], "other");
    if (std::string(c.other_tab) == "name") strcpy(name_request.name, "Rack-C");
    const bool stale = !c.named.empty();
    EXPECT_EQ(Vam_Post(0, 1, c.page == 172), c.page == 174 && !stale ? 1 : 0) << what;
    const VamRequest& request = shared_segment->vam_request[0];
    EXPECT_EQ(request.flags, c.flags) << what;
    EXPECT_EQ(vam_post_stale, stale) << what;
    EXPECT_FALSE(unit_config_dirty || set_requests_dirty || Status_Write_Back_Failed()) << what;
    if (c.page == 174) {
      EXPECT_STREQ(request.tag_name, stale ? "" : "second") << what;
      EXPECT_STREQ(config.short_text_a[1], stale ? "other" : "late") << what;
      // The page shows what stands, the entries typed beside it.
      EXPECT_STREQ(vam_work.tag_name, stale ? "old" : "second") << what;
      EXPECT_STREQ(cgi_image.unit_config[0].short_text_a[1], stale ? "other" : "late") << what;
    } else {
      EXPECT_STREQ(request.location, stale ? "" : "NewPlace") << what;
      EXPECT_STREQ(name_request.name, stale ? "Rack-C" : "Rack-B") << what;
      EXPECT_EQ(name_request.name_request, stale ? 0 : 1) << what;
    }
    EXPECT_EQ(Vam_Note_Count(), c.named.size()) << what;
    for (unsigned field : c.named) EXPECT_NE(Vam_Refused_Text(field), nullptr) << what << ": " << field;
    EXPECT_STREQ(status_notice, stale ? nullptr : Get_Text(TEXT_RACK_SENT)) << what;
  }
}

// Units report their names and rack controllers their texts padded with
// blanks: printed without them, and a post that leaves them as printed
// sends nothing; what is typed at their end is taken. A stale post does not
// name such a text its operator left alone.
TEST_F(Vam, PaddedTextsPrintAndPostWithoutBlanks) {
  auto padded = [](char* field, const char* text, size_t chars) {
    memset(field, ' ', chars);
    memcpy(field, text, strlen(text));
  };
  const struct {
    const char* form;
    uint32_t flags;        // the request afterwards
    const char* location;  // the request's texts when sent; null: as the controller holds it
    const char* row;
    bool renamed;
    std::vector<unsigned> named;  // on a stale post (another tab changed the level)
  } cases[] = {
      {"p2106=Rack-A&p2100=Data+centre+North&p2104=A1&end=1", 0, nullptr, nullptr, false, {}},
      {"p2106=Rack-A&p2100=Data+centre+North2&p2104=A1&end=1", VAM_REQ_U, "Data centre North2", nullptr, false, {2100}},
      {"p2106=Rack-AB&p2100=Data+centre+North&p2104=A2&end=1", VAM_REQ_U, nullptr, "A2", true, {2104, 2106}},
  };
  for (bool stale : {false, true}) {
    for (const auto& c : cases) {
      const std::string what = std::string(c.form) + (stale ? " stale" : "");
      Rack_In_Segment();
      VamUnitData& record = shared_segment->vam_unit_data[0];
      padded(shared_segment->unit_status[0].name, "Rack-A", 10);
      padded(record.location, "Data centre North", 32);
      padded(record.row, "A1", 16);
      // The rack text page as printed, and its stamp.
      Begin_Post(171, "");
      ASSERT_TRUE(Vam_Read_Unit(0, 0));
      EXPECT_EQ(Placed(Place_Vam, 2100, 0, 0), "Data centre North");
      EXPECT_EQ(Placed(Place_Vam, 2104, 0, 0), "A1");
      EXPECT_EQ(Placed(Place_Vam, 2106, 0, 0), "Rack-A");
      char printed[STAMP_ROOM + 1];
      Vam_Make_Stamp(0, 0, true, printed);
      if (stale) padded(record.level, "Floor 2", 32);
      Begin_Post(172, "p999=" + Browser_Encoded(printed) + "&" + c.form);
      Vam_Post(0, 0, true);
      const VamRequest& request = shared_segment->vam_request[0];
      const SetRequest& rename = cgi_image.set_requests[0][SLOT_CGI];
      if (stale) {
        EXPECT_EQ(request.flags, 0u) << what;
        std::vector<unsigned> named;
        for (unsigned field = 2100; field <= 2106; field++)
          if (Vam_Refused_Text(field)) named.push_back(field);
        EXPECT_EQ(named, c.named) << what;
        continue;
      }
      EXPECT_EQ(request.flags, c.flags) << what;
      if (c.flags) {
        // The texts left alone go as the controller holds them.
        EXPECT_EQ(std::string(request.location, 32), c.location ? std::string(c.location) + std::string(32 - strlen(c.location), '\0')
                                                               : std::string(record.location, 32)) << what;
        EXPECT_EQ(std::string(request.row, 16), c.row ? std::string(c.row) + std::string(16 - strlen(c.row), '\0')
                                                     : std::string(record.row, 16)) << what;
      }
      EXPECT_EQ(rename.name_request, c.renamed ? 1 : 0) << what;
      EXPECT_EQ(Vam_Note_Count(), 0u) << what;
    }
  }
}

// On a stale detail post the boxes its page showed and its operator
// unticked are named: such a page always posts p2140 and leaves out an
// unticked box, while a page without the boxes posts neither. One whose
// entries all stand as they are says so, and is no one else's change.
TEST_F(Vam, StaleDetailPostNamesAnUntickedBox) {
  const struct {
    const char* form;
    bool named;  // the schedule box
  } cases[] = {
      {"p2140=0&p2113=old&end=1", true},
      {"p2140=0&p2150=1&p2113=old&end=1", false},
      {"p2113=old&end=1", false},
  };
  for (const auto& c : cases) {
    Rack_In_Segment();
    shared_segment->unit_config[0].schedule_mask[1] = 0x2;
    Begin_Post(173, "");
    ASSERT_TRUE(Vam_Read_Unit(0, 1));
    char printed[STAMP_ROOM + 1];
    Vam_Make_Stamp(0, 1, false, printed);
    shared_segment->vam_unit_data[0].power_w[1] = 77;  // another tab's post, taken
    Begin_Post(174, "p999=" + Browser_Encoded(printed) + "&" + c.form);
    Vam_Post(0, 1, false);
    EXPECT_EQ(vam_post_stale, c.named) << c.form;
    EXPECT_STREQ(status_notice, c.named ? nullptr : Get_Text(TEXT_RACK_ALREADY_SENT)) << c.form;
    EXPECT_EQ(Vam_Refused_Text(2150) != nullptr, c.named) << c.form;
    EXPECT_EQ(Vam_Refused_Text(2113), nullptr) << c.form;
    EXPECT_EQ(shared_segment->unit_config[0].schedule_mask[1], 0x2) << c.form;
  }
}

TEST_F(Vam, ReadCopiesOneHeightUnit) {
  Rack();
  EXPECT_STREQ(vam_work.tag_name, "old");
  EXPECT_EQ(vam_work.rack_units, 4);
  EXPECT_TRUE(Vam_Read_Unit(0, 12));  // past the rack: rack texts only
  EXPECT_FALSE(vam_work.height_unit_read);
  EXPECT_EQ(shared_segment->vam_unit_data[0].busy_word, 0u);
}

TEST_F(Vam, OptionCounterMarksTheClass) {
  Rack();
  std::string marks;
  vam_option_counter = 255;
  for (int k = 0; k < 15; k++) marks += Placed(Place_Vam, 2121, 0, 1).empty() ? '.' : 'x';
  EXPECT_EQ(marks, "...x...........");
}

TEST_F(Vam, Occupancy) {
  cgi_image.unit_status[0].sensor_count = 4;
  EXPECT_EQ(Placed(Place_Vam, 2136, 0, 0), "0");
  for (int i = 0; i < 4; i++) {
    cgi_image.unit_config[0].sensor_type[i] = SENSOR_TYPE_RFID_TAG;
    shared_segment->vam_unit_data[0].rack_units[i] = 3;
  }
  EXPECT_EQ(Placed(Place_Vam, 2135, 0, 0), "12");
  EXPECT_EQ(Placed(Place_Vam, 2136, 0, 0), "100");
  cgi_image.unit_status[0].sensor_count = 0;
  EXPECT_EQ(Placed(Place_Vam, 2136, 0, 0), "0");
}

// A second thread holds a bit of the busy word for a while.
TEST_F(Vam, BusyWordWaitsForTheOtherSide) {
  uint32_t* word = &shared_segment->vam_unit_data[0].busy_word;
  for (uint32_t held : {VAM_FLAG_WRITING, VAM_FLAG_READING}) {
    *word = held;
    // Judged by the holder's own mark, not by the time the wait took: on a
    // busy machine the holder may sleep out most of its hold before the
    // waiter even starts.
    std::atomic<bool> released{false};
    std::thread holder([word, held, &released] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      released = true;
      Shm_Clear_Word_Bits(word, held);
    });
    ASSERT_TRUE(Vam_Busy_Write_Begin(word, 2000)) << held;
    EXPECT_TRUE(released) << held;
    EXPECT_EQ(*word, VAM_FLAG_WRITING);
    Vam_Busy_Write_End(word);
    holder.join();
  }
  // A reader passes another reader, but not a writer that stays.
  *word = 0x2;
  ASSERT_TRUE(Vam_Busy_Read_Begin(word, VAM_FLAG_READING, 100));
  Vam_Busy_Read_End(word, VAM_FLAG_READING);
  EXPECT_EQ(*word, 0x2u);
  *word = VAM_FLAG_WRITING;
  EXPECT_FALSE(Vam_Busy_Read_Begin(word, VAM_FLAG_READING, 50));
  EXPECT_FALSE(Vam_Busy_Write_Begin(word, 50));
  EXPECT_EQ(*word, VAM_FLAG_WRITING);
}

TEST_F(Wl32, TenthsWithTheUnitWord) {
  const struct {
    int32_t v;
    const char* text;
  } cases[] = {{-5, "- 0.5 &deg;C"}, {215, "21.5 &deg;C"}, {-215, "- 21.5 &deg;C"}, {0, "0.0 &deg;C"}};
  for (const auto& c : cases) {
    char text[64];
    Format_Tenths(text, sizeof text, c.v, "&deg;C");
    EXPECT_STREQ(text, c.text);
  }
  cgi_image.general_settings.temperature_unit = 1;
  shared_segment->ext_unit_data[0].reg27[3] = 215;
  EXPECT_EQ(Placed(Place_Wl32, 2314, 0, 3), "21.5 &deg;F");
  EXPECT_EQ(Placed(Place_Wl32, 2314, 0, 32), "");
}

TEST_F(Wl32, WarningsBeforeAlarms) {
  shared_segment->ext_unit_data[0].status_word1[4] = (1u << 2) | (1u << 9);
  shared_segment->ext_unit_data[0].status_word2[4] = 1u << 3;
  std::string rows = Printed([] { Placed(Place_Wl32, 2313, 0, 4); });
  size_t warning = rows.find("#ff9900\"><td class=\"bb14c_wl32_alarm\" colspan=\"4\">#2702<");
  size_t alarm = rows.find("#ff0000\"><td class=\"bb14c_wl32_alarm\" colspan=\"4\">#2709<");
  size_t second = rows.find("#2735<");
  EXPECT_NE(warning, std::string::npos) << rows;
  EXPECT_LT(warning, alarm);
  EXPECT_LT(alarm, second);
  EXPECT_NE(second, std::string::npos);
}

TEST_F(Wl32, DeviceTabsAndNames) {
  sub_selection = 2;
  EXPECT_EQ(Placed(Place_Wl32, 2362, 0, 0), "#666666");
  EXPECT_EQ(Placed(Place_Wl32, 2361, 0, 0), "#ffffff");
  EXPECT_EQ(Placed(Place_Wl32, 2380, 0, 0), "Slave 2");
  sub_selection = 4;
  EXPECT_EQ(Placed(Place_Wl32, 2380, 0, 0), "");
  sub_selection = 0;
}

TEST_F(Wl32, HorizontalLayoutRows) {
  cgi_image.unit_config[0].unit_type = 21;
  cgi_image.user_table.view_options[0] = 1u << 16;
  const struct {
    uint8_t sensors;
    size_t rows, right, empty;
  } cases[] = {{32, 16, 16, 0}, {20, 16, 4, 12}, {5, 5, 0, 5}, {60, 16, 16, 0}};
  for (const auto& c : cases) {
    cgi_image.unit_status[0].sensor_count = c.sensors;
    std::string page = Printed([] { Show_Wl32_Page(129, 0); });
    auto count = [&page](const std::string& what) {
      size_t n = 0;
      for (size_t at = 0; (at = page.find(what, at)) != std::string::npos; at += what.size()) n++;
      return n;
    };
    EXPECT_EQ(count("<tr>\n<td class=\"bb12c_wl32\">"), c.rows) << int(c.sensors);
    EXPECT_EQ(count("<td class=\"bb12c_wl32 WL_HORIZONTAL\">\n"), c.right) << int(c.sensors);
    EXPECT_EQ(count("<td class=\"bb12c_wl32 WL_HORIZONTAL\"></td>"), c.empty) << int(c.sensors);
  }
}

TEST_F(Wl32, GridLinksCoolingDevicesToTheirPage) {
  cgi_image.unit_config[0].sensor_type[5] = 108;
  strcpy(cgi_image.unit_config[0].message_text[1], "a<b");
  cgi_image.unit_status[0].message_status[1] = 5;
  std::string grid = Printed([] { Print_Wl32_Grid(0, 1); });
  EXPECT_NE(grid.find("<td class=\"active_alarm\"><a href=\"nrvget.cgi?470102174294967295\" title=\"a&lt;b\">2</a>"),
            std::string::npos) << grid;
  EXPECT_NE(grid.find("<a href=\"nrvstatus.cgi?1310106174294967295\""), std::string::npos);
  EXPECT_NE(grid.find("</tr>\n<tr class=\"item\">\n<td class=\"nactive_info\"><a href=\"nrvget.cgi?470117"), std::string::npos);
}

}  // namespace
