// The rows and bodies of the unit page on a private image: golden pages per
// unit kind (records as unit detection makes them), and the cases where a
// number, a row count or a bound matters.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/shm.h"
#include "tests/test_files.h"
#include "tests/web/config/monitor_records.h"
#include "tests/web/printed.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"
#include "web/config/unit_bodies.h"

namespace {

// Tests that the unit page prints the right rows for each unit kind, working on a private zeroed
// shared segment and a zeroed cgi_image. Each test fills records, then captures the output of a
// Print_* call with Printed and either compares the whole page with a golden file or looks for
// exact substrings. SetUp rebuilds the whole state, so no test sees another test's records.
// Because every language text n prints as "#n", expected strings such as "#1019" name the text
// number the code looked up.
SharedSegment segment;
constexpr unsigned U = 1;  // the unit under test: the second bus unit

// Overlapping matches count, because the search restarts one byte past each hit: Count("aaa",
// "aa") is 2.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts only the exact empty left cell; the tests use this as their count of blank rows.
size_t Blank_Rows(const std::string& text) { return Count(text, "<td id=bb12l></td>"); }

// Every language text n reads "#n".
void Fill_Texts() {
  // Texts are packed NUL-separated from pool offset 1, and each advances at by its length plus
  // one: "#0" sits at 1, "#1" at 4. Offsets are narrowed to uint16_t, so the packed pool must stay
  // below 65536. The memset in SetUp has already zeroed byte 0.
  uint32_t at = 1;
  for (int n = 0; n < TEXT_COUNT; n++) {
    segment.text_offsets[n] = static_cast<uint16_t>(at);
    at += static_cast<uint32_t>(snprintf(segment.text_pool + at, 8, "#%d", n)) + 1;
  }
}

void Load_Golden(const char* kind, unsigned u) { Load_Monitor_Records(kind, cgi_image, u); }

// Page state 1 on the CGI client slot switches the bodies to the info view, which, as the
// Fahrenheit test shows, prints field p3005 where the normal view prints p023.
void Set_Info_View(bool on) { segment.client_slots[SLOT_CGI].page_state = on ? 1 : 0; }

class UnitRows : public ::testing::Test {
 protected:
  // The pointer is set before the segment is cleared, and the texts are filled after the memset,
  // which would otherwise wipe them. Request user, session, current item and posted switch state
  // are reset because tests change all four.
  void SetUp() override {
    shared_segment = &segment;
    memset(&segment, 0, sizeof segment);
    Fill_Texts();
    memset(&cgi_image, 0, sizeof cgi_image);
    cgi_image.general_settings.web_mode = 1;
    request_user_slot = 17;
    request_session = 1234567;
    current_item = NO_ITEM;
    posted_switch_state = 0;
  }
  void TearDown() override { shared_segment = nullptr; }
};

using ConfigPagesRows = UnitRows;
using ConfigPagesBodies = UnitRows;

// --- Golden pages ---

struct PageCase {
  const char* name;
  const char* kind;
  // Tab numbers passed as b to Print_Unit_Body, rendered in this order into one page.
  std::vector<unsigned> tabs;
  bool fahrenheit;
  bool info;
  // Runs after the golden records and settings are loaded, so it overrides them; it may be null.
  std::function<void()> tweak;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const PageCase& p, std::ostream* os) { *os << p.name; }

// Fills unit U's message and short texts with markup and quote characters, so the golden pages
// record how such text is printed.
void Hostile_Names() {
  UnitConfig& c = cgi_image.unit_config[U];
  strcpy(c.message_text[0], "<svg/onload=alert()>");
  strcpy(c.message_text[1], "\"quoted\" 'x' &lt;");
  memcpy(c.short_text_a[0], "&lt;<b>x", 8);  // 8 bytes, no NUL: 7 shown
  memcpy(c.short_text_b[0], "\"><i>", 6);
}

// Each name is also the golden file's base name and, with '-' changed to '_', the test's name.
const PageCase page_cases[] = {
    {"io", "io", {0, 1, 2, 3, 4, 60}, false, false,
     [] {
       cgi_image.unit_status[U].output_type[3] = 11;  // slot 3 has no input: its output shows
       cgi_image.unit_status[U].output_value[3] = 1;
     }},
    {"io-fahrenheit", "io", {0, 1}, true, false, nullptr},
    {"io-info", "io", {0, 1, 2}, true, true, nullptr},
    {"io-viewer", "io", {3}, false, false,
     [] {
       cgi_image.unit_status[U].output_type[3] = 9;
       request_user_slot = 2;
       cgi_image.user_table.unit_rights[1] = 0x0200;  // change, not operate, on unit 1
     }},
    {"io-hostile", "io", {0, 1, 3}, false, false,
     [] {
       Hostile_Names();
       UnitConfig& c = cgi_image.unit_config[U];
       c.sensor_type[3] = 11;
       c.scale_low[3] = -500;
       c.scale_high[3] = 2000;
       memcpy(c.unit_text[3], "<i>\"&amp;'", 10);
     }},
    {"io-hostile-info", "io", {3}, false, true,
     [] {
       UnitConfig& c = cgi_image.unit_config[U];
       c.sensor_type[3] = 11;
       memcpy(c.unit_text[3], "<svg/>\"'", 8);
     }},
    {"access", "access", {0, 1, 2, 3, 4}, false, false,
     [] {
       Hostile_Names();
       const uint8_t states[4] = {4, 1, 5, 6};  // detection leaves the door messages off
       memcpy(cgi_image.unit_status[U].message_status, states, 4);
     }},
    {"climate", "climate", {0, 1, 2, 3}, false, false, nullptr},
    {"fan-control", "fan_control", {0, 1, 2}, true, false, nullptr},
    {"cooling", "cooling", {0, 1, 2, 3}, false, false, nullptr},
    {"liquid-cooling", "liquid_cooling", {0, 1, 2, 3, 4, 5}, false, false,
     [] { cgi_image.unit_status[U].sensor_value[3] = 0x0009; }},
    {"power-module", "power_module", {0, 1, 2}, false, false, nullptr},
    {"power-strip", "power_strip", {0, 1, 3}, false, false, nullptr},
    {"power-main", "main_unit", {0, 1, 3, 12}, false, false, nullptr},
    {"wireless", "wireless", {0, 1, 2, 3, 4}, false, false,
     [] {
       cgi_image.unit_config[U].sensor_type[4] = 106;
       cgi_image.unit_config[U].sensor_type[5] = 108;
       cgi_image.unit_config[U].sensor_type[6] = 111;
       strcpy(cgi_image.unit_config[U].message_text[5], "<svg/onload=alert()>");
     }},
    {"wireless-devices", "wireless", {5, 6, 32}, true, false,
     [] {
       cgi_image.unit_config[U].sensor_type[5] = 108;
       cgi_image.unit_config[U].sensor_type[6] = 108;
       strcpy(cgi_image.unit_config[U].message_text[5], "<svg/onload=alert()>");
       segment.ext_unit_data[U].reg20[5] = 30;
       segment.ext_unit_data[U].reg21[5] = 99;
     }},
    {"wireless-info", "wireless", {0, 1, 2, 3, 5, 6, 32}, true, true,
     [] {
       cgi_image.unit_config[U].sensor_type[5] = 108;
       cgi_image.unit_config[U].sensor_type[6] = 111;
       strcpy(cgi_image.unit_config[U].message_text[5], "<svg/onload=alert()>");
       cgi_image.unit_status[U].sensor_bus_flag[0] = 10;
       cgi_image.unit_values[U].slot_id[0] = 4711;
       cgi_image.unit_values[U].slot_version[0] = 0x12;
       for (int k = 0; k < 10; k++) cgi_image.unit_values[U].slot_detail[0][k] = static_cast<uint8_t>(k);
     }},
};

// Wraps the bodies in a fixed HTML frame so that a golden file opens as a page. After each tab it
// records the call's return value and current_item in a comment. current_item is not reset between
// tabs, so the golden file also pins whatever each call leaves there.
std::string Render(const PageCase& p) {
  std::string page = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>";
  page += p.name;
  page += "</title>\r\n</head>\r\n<body>\r\n<form action=\"nrvget.cgi\" method=post>\r\n<table>\r\n";
  for (unsigned b : p.tabs) {
    int returns = 0;
    page += "<!-- tab " + std::to_string(b) + " -->\r\n";
    // The return value is caught inside the lambda because Printed hands back only the captured
    // text.
    page += Printed([&] { returns = Print_Unit_Body(U, b, 1); });
    page += "<!-- returns " + std::to_string(returns) + ", item " + std::to_string(current_item) + " -->\r\n";
  }
  return page + "</table>\r\n</form>\r\n</body>\r\n</html>\r\n";
}

class GoldenPages : public UnitRows, public ::testing::WithParamInterface<PageCase> {};

// Records are loaded first, then the temperature unit and view, then the tweak, so a tweak has the
// last word.
TEST_P(GoldenPages, BodyMatchesItsGoldenPage) {
  const PageCase& p = GetParam();
  Load_Golden(p.kind, U);
  cgi_image.general_settings.temperature_unit = p.fahrenheit ? 1 : 0;
  Set_Info_View(p.info);
  if (p.tweak) p.tweak();
  const std::string got = Render(p);
  const std::string path = std::string(NRV_CONFIG_GOLDEN) + "/" + p.name + ".html";
  // On a mismatch the test writes the page it got as got-<name>.html in the working directory and
  // fails without stopping; the golden file is never rewritten.
  if (got != Read_File(path)) {
    const std::string mine = std::string("got-") + p.name + ".html";
    std::ofstream(mine, std::ios::binary) << got;
    ADD_FAILURE() << p.name << " differs from " << path << "; got it in " << mine;
  }
}

// gtest parameter names allow only letters, digits and underscores, hence the '-' to '_' swap.
INSTANTIATE_TEST_SUITE_P(ConfigPages, GoldenPages, ::testing::ValuesIn(page_cases),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                           std::string n = info.param.name;
                           for (char& c : n) c = c == '-' ? '_' : c;
                           return n;
                         });

// --- Rows ---

TEST_F(ConfigPagesRows, ImpulseHoldTimeIsUnconverted) {
  // Sensor type 5 prints its low limit of 90 as stored, with the text #41 label, "s" and a
  // 0...120s range.
  cgi_image.unit_config[U].sensor_type[0] = 5;
  cgi_image.unit_config[U].low_limit[0] = 90;
  std::string rows = Printed([] { Print_Io_Body(U, 0, 1); });
  EXPECT_TRUE(Has(rows, "<td id=bb12l>#41</td>\r\n  <td id=bn12l><input type=text name=\"p025\" size=3 maxlength=3 "
                        "value=\"90\"> <b>s</b> <small>[#1019: 0...120s]</small>"));
}

// The same records print 77 °F for the high limit and, in the info view, -4 °F for the offset.
// That view drops p023. Switching back to Celsius turns the same offset of -8 into -2 °C.
TEST_F(ConfigPagesRows, FahrenheitLimitsAndOffsets) {
  cgi_image.unit_config[U].sensor_type[0] = 10;
  cgi_image.unit_config[U].high_limit[0] = 100;
  cgi_image.unit_config[U].offset[0] = -8;
  cgi_image.general_settings.temperature_unit = 1;
  std::string normal = Printed([] { Print_Io_Body(U, 0, 1); });
  EXPECT_TRUE(Has(normal, "name=\"p023\" size=3 maxlength=3 value=\"77\"> <b>&deg;F</b> <small>[#1019: -22...212&deg;F]"));
  Set_Info_View(true);
  std::string info = Printed([] { Print_Io_Body(U, 0, 1); });
  EXPECT_TRUE(Has(info, "name=\"p3005\" size=3 maxlength=3 value=\"-4\"> <b>&deg;F</b> <small>[#1019: -9...9&deg;F]"));
  EXPECT_FALSE(Has(info, "p023"));
  cgi_image.general_settings.temperature_unit = 0;
  info = Printed([] { Print_Io_Body(U, 0, 1); });
  EXPECT_TRUE(Has(info, "value=\"-2\"> <b>&deg;C</b> <small>[#1019: -5...5&deg;C]"));
}

// The expected values pin the width as the digit count of the larger magnitude plus one: 2000
// gives 5, 0 gives 2 and 2147483648 gives 11. The info view is one narrower and shows plus or
// minus a tenth of the span. That is 2500 giving 250, and 4294967295 giving 429496729, a span that
// only a wider type holds.
TEST_F(ConfigPagesRows, ScaledWidthFollowsTheLongerEnd) {
  const struct {
    int32_t a, b;
    const char* range;
    const char* p023;
    const char* p3005;
  } cases[] = {
      {-500, 2000, "[#1019: -500...2000 mA]", "size=5 maxlength=5", "size=4 maxlength=4 value=\"0\"> <b>mA</b> <small>[#1019: -250...250]"},
      {0, 0, "[#1019: 0...0 mA]", "size=2 maxlength=2", "size=1 maxlength=1 value=\"0\"> <b>mA</b> <small>[#1019: -0...0]"},
      // The ends' span does not fit 32 bits, nor the absolute value of the lower end.
      {INT32_MIN, INT32_MAX, "[#1019: -2147483648...2147483647 mA]", "size=11 maxlength=11",
       "size=10 maxlength=10 value=\"0\"> <b>mA</b> <small>[#1019: -429496729...429496729]"},
  };
  // Type and unit text are set once; each pass changes only the two ends.
  cgi_image.unit_config[U].sensor_type[2] = 11;
  strcpy(cgi_image.unit_config[U].unit_text[2], "mA");
  for (const auto& c : cases) {
    cgi_image.unit_config[U].scale_low[2] = c.a;
    cgi_image.unit_config[U].scale_high[2] = c.b;
    // The previous pass left the info view on, so it is switched off again first.
    Set_Info_View(false);
    std::string normal = Printed([] { Print_Io_Body(U, 2, 1); });
    EXPECT_TRUE(Has(normal, c.range)) << c.a;
    EXPECT_TRUE(Has(normal, std::string("name=\"p023\" ") + c.p023)) << c.a;
    Set_Info_View(true);
    std::string info = Printed([] { Print_Io_Body(U, 2, 1); });
    EXPECT_TRUE(Has(info, std::string("name=\"p3005\" ") + c.p3005)) << c.a;
  }
}

// Each set bit in the sensor value becomes one fault row, and blank rows pad short lists up to
// three. Four faults get no padding, one fault gets two blanks, and none gets three. Bit 15 adds
// no row. After field p037 there is always one extra blank row, hence the 1 +.
TEST_F(ConfigPagesRows, FaultListsFillToThreeRows) {
  cgi_image.unit_config[U].sensor_type[2] = 28;
  const struct {
    uint32_t bits;
    size_t faults, blank_after;
  } cases[] = {{0x000F, 4, 0}, {0x0100, 1, 2}, {0, 0, 3}, {0x8000, 0, 3}};  // bit 15 is past the list
  for (const auto& c : cases) {
    cgi_image.unit_status[U].sensor_value[2] = static_cast<int32_t>(c.bits);
    std::string rows = Printed([] { Print_State_Rows(U, 2, 3); });
    EXPECT_EQ(Count(rows, "id=bb12c>"), c.faults) << c.bits;
    // substr throws if p037 is missing, so every case also requires that field.
    std::string after = rows.substr(rows.find("name=\"p037\""));
    EXPECT_EQ(Blank_Rows(after), 1 + c.blank_after) << c.bits;
  }
  // With bits 0 and 1 set, the first fault row is red with text #146; the same bits under type 29
  // are orange with text #131.
  cgi_image.unit_status[U].sensor_value[2] = 0x0003;
  EXPECT_TRUE(Has(Printed([] { Print_State_Rows(U, 2, 3); }), "#ff0000\">\r\n  <td colspan=3 id=bb12c>#146</td>"));
  cgi_image.unit_config[U].sensor_type[2] = 29;  // the warning kind
  EXPECT_TRUE(Has(Printed([] { Print_State_Rows(U, 2, 3); }), "#ff9900\">\r\n  <td colspan=3 id=bb12c>#131</td>"));
}

// With user slot 2 reading unit_rights[1], rights 0x0400 and 0x0600 get the radio switch, and
// 0x0200 and 0x0004 only a hidden field carrying the value. So only the 0x0400 bit decides here.
TEST_F(ConfigPagesRows, SwitchOnlyForOperators) {
  cgi_image.unit_status[U].output_value[4] = 1;
  cgi_image.unit_status[U].output_type[4] = 11;
  request_user_slot = 2;
  const struct {
    uint32_t rights;
    bool radio;
  } cases[] = {{0x0200, false}, {0x0400, true}, {0x0600, true}, {0x0004, false}};
  for (const auto& c : cases) {
    cgi_image.user_table.unit_rights[1] = c.rights;
    // current_item is set again before each call so no pass depends on the previous one.
    current_item = 4;
    std::string rows = Printed([] { Print_Output_Rows(U, 4, 1, 1); });
    EXPECT_EQ(Has(rows, "<input type=radio name=\"p034\" checked value=\"1\">"), c.radio) << c.rights;
    EXPECT_EQ(Has(rows, "<input type=hidden name=\"p034\" value=\"1\">"), !c.radio) << c.rights;
  }
  // A re-shown page keeps the state just posted.
  posted_switch_state = 0;
  // With the last argument 0, the row shows the posted state 0 as text #1043 rather than the
  // output value 1.
  std::string again = Printed([] { Print_Output_Rows(U, 4, 1, 0); });
  EXPECT_TRUE(Has(again, "\">#1043</td>"));
}

TEST_F(ConfigPagesRows, CoolingDeviceExtendedViewShowsOnlyTheSwitches) {
  cgi_image.unit_config[U].sensor_type[3] = 108;
  segment.ext_unit_data[U].two_bit[3][18] = 2;
  segment.ext_unit_data[U].ext_request = 2;
  std::string extended = Printed([] { Print_Cooling_Device_Rows(U, 3); });
  // Extended request 2 prints only radio fields named p23..., 57 in all, plus a row labelled #82
  // 19.
  EXPECT_EQ(Count(extended, "<input type=radio name=\"p23"), 57u);
  EXPECT_TRUE(Has(extended, "#82 19</td>"));
  // The two_bit entry 18 set to 2 shows as field p2348 checked at value 2.
  EXPECT_TRUE(Has(extended, "name=\"p2348\" checked value=\"2\""));
  EXPECT_FALSE(Has(extended, "p022"));
  EXPECT_FALSE(Has(extended, "p026"));
  segment.ext_unit_data[U].ext_request = 1;
  std::string normal = Printed([] { Print_Cooling_Device_Rows(U, 3); });
  // This row prints a literal UTF-8 degree sign, unlike the &deg; entity in the I/O rows.
  EXPECT_TRUE(Has(normal, "<b>°C</b> <small>[#1019: 20...55°C]"));  // UTF-8 degree sign
  EXPECT_TRUE(Has(normal, "name=\"p038\""));
  // The device records have 32 slots.
  EXPECT_FALSE(Has(Printed([] { Print_Cooling_Device_Rows(U, 32); }), "p021"));
}

// --- Bodies ---

TEST_F(ConfigPagesBodies, OutputsBehindUnusedInputs) {
  // Unit type 2, tab 5, with only an output type set: the body returns 1 and prints both output
  // fields p032 and p034.
  cgi_image.unit_config[U].unit_type = 2;
  cgi_image.unit_status[U].output_type[5] = 11;
  int returns = 0;
  std::string io = Printed([&] { returns = Print_Unit_Body(U, 5, 1); });
  EXPECT_EQ(returns, 1);
  EXPECT_TRUE(Has(io, "name=\"p032\""));
  EXPECT_TRUE(Has(io, "name=\"p034\""));

  // Under unit type 4, tab 3 reports item 1 as a hidden p021 and prints neither output field.
  cgi_image.unit_config[U].unit_type = 4;
  cgi_image.unit_status[U].output_type[1] = 7;
  std::string climate = Printed([&] { returns = Print_Unit_Body(U, 3, 1); });
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(current_item, 1);
  EXPECT_TRUE(Has(climate, "<input type=hidden name=\"p021\" value=\"1\">"));
  EXPECT_FALSE(Has(climate, "p032"));
  EXPECT_FALSE(Has(climate, "p034"));
}

TEST_F(ConfigPagesBodies, CoolingDeviceChoiceIsClamped) {
  cgi_image.unit_config[U].unit_type = 6;
  // Twelve sensors, all type 10, so the unit holds three devices.
  cgi_image.unit_status[U].sensor_count = 12;  // three devices
  for (unsigned s = 0; s < 12; s++) cgi_image.unit_config[U].sensor_type[s] = 10;
  const struct {
    uint8_t device_select;
    uint8_t item;
  } cases[] = {{2, 9}, {3, 1}, {0x42, 9}, {255, 1}};
  for (const auto& c : cases) {
    // The expected items alternate between 9 and 1, so a call that left current_item unchanged
    // would fail. Select values 2 and 0x42 both give 9, and 3 and 255 both give 1.
    cgi_image.set_requests[U][SLOT_CGI].device_select = c.device_select;
    Printed([] { Print_Unit_Body(U, 1, 1); });
    EXPECT_EQ(current_item, c.item) << unsigned(c.device_select);
  }
}

TEST_F(ConfigPagesBodies, PowerMainChannels) {
  const struct {
    uint8_t unit_type;
    unsigned b;
    // Eleven blank rows mean channel b printed nothing, as for type 17, and for type 10 at tabs 12
    // and 200.
    size_t blank;  // a channel's rows have no blank row, the unused rows 11
  } cases[] = {{17, 1, 11}, {10, 1, 0}, {23, 11, 0}, {10, 12, 11}, {10, 200, 11}};
  for (const auto& c : cases) {
    cgi_image.unit_config[U].unit_type = c.unit_type;
    std::string rows = Printed([&] { Print_Unit_Body(U, c.b, 1); });
    EXPECT_EQ(Blank_Rows(rows), c.blank) << unsigned(c.unit_type) << " " << c.b;
  }
}

TEST_F(ConfigPagesBodies, AccessItems) {
  Load_Golden("access", U);
  // Messages 0 and 2 get status 4 and message 1 gets status 1, so tab 1 prints the off text #301
  // and 14 blank rows.
  cgi_image.unit_status[U].message_status[0] = 4;
  cgi_image.unit_status[U].message_status[2] = 4;
  int returns = 0;
  // Door 1 drives output 0; its second message is off.
  cgi_image.unit_status[U].message_status[1] = 1;
  std::string off = Printed([&] { returns = Print_Unit_Body(U, 1, 1); });
  EXPECT_EQ(returns, 1);
  EXPECT_TRUE(Has(off, "<td id=bn12l>#301</td>"));
  EXPECT_EQ(Blank_Rows(off), 14u);
  // Door 2 has no lock output: no time, no combination link, no checked door state.
  for (unsigned i = 3; i < 6; i++) cgi_image.unit_status[U].output_type[i] = 1;
  // With outputs 3 to 5 given type 1, tab 2 sets no item, reports 255 in p021, and shows no time,
  // combination or checked state. Its link still ends in the request session from SetUp.
  std::string door2 = Printed([&] { returns = Print_Unit_Body(U, 2, 1); });
  EXPECT_EQ(current_item, NO_ITEM);
  EXPECT_TRUE(Has(door2, "<input type=hidden name=\"p021\" value=\"255\">"));
  EXPECT_FALSE(Has(door2, "p039"));
  EXPECT_FALSE(Has(door2, "combi"));
  EXPECT_TRUE(Has(door2, "nrvget.cgi?480202170001234567"));  // the access codes of door 2
  EXPECT_FALSE(Has(door2, "checked value=\"2\""));
  // A user without the operate right gets no door command.
  request_user_slot = 1;
  // User slot 1 reads unit_rights[0]; 0x0300 lacks the 0x0400 bit, so tab 0 shows the combination
  // link but no command field p036.
  cgi_image.user_table.unit_rights[0] = 0x0300;
  std::string viewer = Printed([&] { returns = Print_Unit_Body(U, 0, 1); });
  EXPECT_EQ(returns, 1);
  EXPECT_TRUE(Has(viewer, "combi"));
  EXPECT_FALSE(Has(viewer, "p036"));
}

TEST_F(ConfigPagesBodies, WirelessSignalLevels) {
  cgi_image.unit_config[U].unit_type = 11;
  cgi_image.unit_config[U].sensor_type[2] = 103;
  Set_Info_View(true);
  const struct {
    uint8_t level;
    const char* row;
  } cases[] = {{10, "color:#6a3a00\">66 %<"}, {12, "color:#005200\">80 %<"}, {7, "color:#8b0000\">46 %<"},
               {255, "color:#005200\">100 %<"}};
  // The expected figures match level × 100 / 15, truncated and capped at 100: 10 gives 66, 7 gives
  // 46 and 255 gives 100. Each level also picks its colour.
  for (const auto& c : cases) {
    cgi_image.unit_status[U].sensor_bus_flag[2] = c.level;
    EXPECT_TRUE(Has(Printed([] { Print_Unit_Body(U, 2, 1); }), c.row)) << unsigned(c.level);
  }
}

TEST_F(ConfigPagesBodies, NothingPastTheRecords) {
  const struct {
    uint8_t unit_type;
    unsigned b;
    bool info;
  } cases[] = {{2, 60, false}, {2, 255, false}, {3, 4, false}, {4, 62, false}, {4, 255, false}, {5, 60, false},
               {7, 60, false}, {8, 255, false}, {18, 60, false}, {11, 60, false}, {21, 32, true}, {11, 255, true}};
  for (const auto& c : cases) {
    cgi_image.unit_config[U].unit_type = c.unit_type;
    Set_Info_View(c.info);
    // returns starts at 1, so the expected 0 must come from the call itself.
    int returns = 1;
    std::string rows = Printed([&] { returns = Print_Unit_Body(U, c.b, 1); });
    EXPECT_EQ(returns, 0) << unsigned(c.unit_type) << " " << c.b;
    EXPECT_TRUE(Has(rows, "<td id=bn12l>#301</td>")) << unsigned(c.unit_type) << " " << c.b;
    EXPECT_FALSE(Has(rows, "<input")) << unsigned(c.unit_type) << " " << c.b;
  }
  // Units past the bus units and unknown kinds have no body.
  cgi_image.unit_config[U].unit_type = 24;
  // Type 24, unit 4 and unit 255 each print nothing at all, not even the #301 row.
  EXPECT_EQ(Printed([] { Print_Unit_Body(U, 0, 1); }), "");
  EXPECT_EQ(Printed([] { Print_Unit_Body(4, 0, 1); }), "");
  EXPECT_EQ(Printed([] { Print_Unit_Body(255, 0, 1); }), "");
}

}  // namespace
