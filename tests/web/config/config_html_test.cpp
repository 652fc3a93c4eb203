// The configuration pages' HTML printers and degree conversions.
#include "web/config/config_html.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/temperature.h"
#include "tests/web/printed.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/cgi_pages.h"

namespace {

// Counts the hits of part in text, restarting each search one past the last hit, so overlapping
// hits count too.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

// Zeroes the whole shared image before each test so no case sees another's settings, and fixes the
// user slot and session, whose digits end every expected link below.
class ConfigHtml : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&cgi_image, 0, sizeof cgi_image);
    request_user_slot = 3;
    request_session = 1234567;
  }
};

TEST_F(ConfigHtml, TabBarFillsToEightColumnsAndColoursByStatus) {
  // The markup in the message text must come back escaped inside the tab's title attribute, and
  // status 6 must give the selected tab the warn class.
  strcpy(cgi_image.unit_config[1].message_text[2], "<b>x</b>");
  cgi_image.unit_status[1].message_status[2] = 6;
  std::string five = Printed([] { Print_Tab_Bar(5, 1, 0, 2, TAB_BAR_SLOTS, "", "", "nrvget.cgi"); });
  // Five tabs leave the eight-column row short, so one three-column spacer cell pads it.
  EXPECT_EQ(Count(five, "<td colspan=3></td>"), 1u);
  EXPECT_NE(five.find("<td class=\"active_big_warn\"><a href=\"nrvget.cgi?470203030001234567\" title=\"&lt;b&gt;x&lt;/b&gt;\"> 3 </a></td>"),
            std::string::npos);
  std::string eight = Printed([] { Print_Tab_Bar(8, 1, 0, 0, TAB_BAR_SLOTS, "", "", "nrvget.cgi"); });
  // Comparing the first colspan cell with the eight-wide one proves no padding cell comes before
  // the spacer row.
  EXPECT_EQ(eight.find("<td colspan="), eight.find("<td colspan=8></td>"));  // only the spacer row
  // Of the eight tabs, one is the selected tab and one carries the warning status, which leaves
  // six unselected info tabs.
  EXPECT_EQ(Count(eight, "nactive_big_info"), 6u);  // slot 2 warns
  std::string many = Printed([] { Print_Tab_Bar(12, 1, 0, 0, TAB_BAR_SLOTS, "", "", "nrvget.cgi"); });
  // Twelve requested tabs still print only eight links, so the bar never grows past its eight
  // columns.
  EXPECT_EQ(Count(many, "</a></td>"), 8u);
}

TEST_F(ConfigHtml, LastTwoTabsTakeTheCallersTitles) {
  // With TAB_BAR_LAST_TWO the fifth and sixth tabs show the caller's two titles, not message
  // texts; status 2 on the selected sixth tab still gives the info class.
  cgi_image.unit_status[0].message_status[5] = 2;
  std::string bar = Printed([] { Print_Tab_Bar(6, 0, 0, 5, TAB_BAR_LAST_TWO, "Info", "Control", "nrvget.cgi"); });
  EXPECT_NE(bar.find("title=\"Info\"> 5 "), std::string::npos);
  EXPECT_NE(bar.find("<td class=\"active_big_info\"><a href=\"nrvget.cgi?470106030001234567\" title=\"Control\"> 6 "),
            std::string::npos);
}

TEST_F(ConfigHtml, SmallBarsLinkCoolingDevicesToTheirStatusPage) {
  // Sensor type 108 on unit 2's slot 20 makes that tab link to nrvstatus.cgi instead of the
  // configuration program.
  cgi_image.unit_config[2].sensor_type[20] = 108;
  std::string bar = Printed([] { Print_Tab_Bar_32(2, 0, "nrvget.cgi"); });
  EXPECT_EQ(Count(bar, "</a></td>"), 32u);
  // Thirty-two links split over two item rows.
  EXPECT_EQ(Count(bar, "<tr class=\"item\">"), 2u);
  EXPECT_NE(bar.find("href=\"nrvstatus.cgi?131032103"), std::string::npos);
  // Starting the ten-slot bar at 55 yields five links, so it stops at the last slot rather than
  // filling ten.
  std::string ten = Printed([] { Print_Tab_Bar_10(0, 55, 1, "nrvget.cgi"); });
  EXPECT_EQ(Count(ten, "</a></td>"), 5u);  // slots 55..59 only
  EXPECT_NE(ten.find("<td class=\"active_info\"><a href=\"nrvget.cgi?470157030001234567\""), std::string::npos);
}

TEST_F(ConfigHtml, SupplyTabsColourByVoltageState) {
  // Each supply tab takes its class from the matching voltage_state: state 4 prints ok and state 6
  // prints alarm.
  cgi_image.system_state.voltage_state[0] = 4;
  cgi_image.system_state.voltage_state[1] = 6;
  std::string bar = Printed([] { Print_Tab_Bar_Supply(4, 1, "nrvget.cgi"); });
  EXPECT_NE(bar.find("<td class=\"nactive_big_ok\"><a href=\"nrvget.cgi?47050103"), std::string::npos);
  EXPECT_NE(bar.find("<td class=\"active_big_alarm\"><a href=\"nrvget.cgi?47050203"), std::string::npos);
  EXPECT_EQ(Count(bar, "<td colspan=2></td>"), 1u);
}

TEST_F(ConfigHtml, RadioRows) {
  std::string three = Printed([] { Print_Radio_Row_3("#cccccc", "L", 12, 3, "a", "b", "c"); });
  EXPECT_NE(three.find("<td id=bb12l>L</td>"), std::string::npos);
  // The three-choice row prints its label cell, built from the field number, but no input
  // elements.
  EXPECT_EQ(three.find("<input"), std::string::npos);
  std::string two = Printed([] { Print_Radio_Row("#cccccc", "L", 7, 5, "off", "on"); });
  // Field 7 is named p007, zero-padded to three digits; with value 5 it is the second choice,
  // value 1, that is checked.
  EXPECT_NE(two.find("<input type=radio name=\"p007\"  value=\"0\"> off"), std::string::npos);
  EXPECT_NE(two.find("<input type=radio name=\"p007\" checked value=\"1\"> on"), std::string::npos);
  std::string four = Printed([] { Print_Radio_Rows_4("#cccccc", "L", 9, 2); });
  EXPECT_EQ(Count(four, "<tr height=25"), 4u);
  EXPECT_NE(four.find("checked value=\"2\""), std::string::npos);
  // Bits of 0x5 drive the boxes under one name: bit 0 is set, so box 1 is checked; bit 1 is clear,
  // so box 2 is not.
  std::string boxes = Printed([] { Print_Checkbox_Row_Bits(0x5); });
  EXPECT_NE(boxes.find("name=\"p030\" checked value=0>1"), std::string::npos);
  EXPECT_NE(boxes.find("name=\"p030\"  value=1>2"), std::string::npos);
}

TEST_F(ConfigHtml, PageHeadAndNoRightsPage) {
  cgi_image.general_settings.page_background = 2;
  std::string head = Printed([] { Print_Page_Head(5, "x.cgi", "#000000", 18, "T", 20); });
  // rfind with start 0 only matches at position 0, so this checks the exact opening of the head.
  EXPECT_EQ(head.rfind("<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n", 0), 0u);
  EXPECT_NE(head.find("style=\"background-color:#dddddd; background-repeat"), std::string::npos);
  // The background goes back to 0 so the no-rights page is printed with the default background.
  cgi_image.general_settings.page_background = 0;
  std::string page = Printed([] { Print_No_Rights_Page(); });
  EXPECT_EQ(page.rfind(CGI_HEADER, 0), 0u);
  EXPECT_NE(page.find("content=\"30; url=nrvstatus.cgi?1000101030001234567\""), std::string::npos);
  EXPECT_NE(page.find("url(images/rmbck3.jpg)"), std::string::npos);
}

// Each row runs once in Celsius and once in Fahrenheit; stored values are quarter degrees, so 40
// quarters show as 10 C or 18 F, 212 F becomes 100 C, which is 400 quarters, and an 18 F
// difference becomes 10 C, which is 40 quarters.
TEST_F(ConfigHtml, DegreeConversions) {
  struct Case {
    uint8_t fahrenheit;
    int32_t delta_in, delta_out, abs_in, abs_out, diff_in, diff_out;
  } cases[] = {
      {0, 40, 10, 25, 100, 3, 12},
      {1, 40, 18, 212, 400, 18, 40},
  };
  for (const Case& c : cases) {
    cgi_image.general_settings.temperature_unit = c.fahrenheit;
    EXPECT_EQ(Quarter_Delta_To_Display(c.delta_in), c.delta_out);
    EXPECT_EQ(Display_To_Quarter_Deg(c.abs_in, true), c.abs_out);
    EXPECT_EQ(Display_To_Quarter_Deg(c.diff_in, false), c.diff_out);
  }
  cgi_image.general_settings.temperature_unit = 0;
  // Sensor type 10 makes unit 0's slot 4 a temperature slot, so only there does the unit text
  // decide: "F" converts as Fahrenheit, and an empty text falls back to the global Celsius.
  cgi_image.unit_config[0].sensor_type[4] = 10;
  EXPECT_EQ(Display_To_Quarter_Deg_Slot(212, false, "F", 0, 4), 400);  // the slot's own unit wins
  EXPECT_EQ(Display_To_Quarter_Deg_Slot(18, true, "F", 0, 4), 40);
  EXPECT_EQ(Display_To_Quarter_Deg_Slot(25, false, "", 0, 4), 100);
  EXPECT_EQ(Display_To_Quarter_Deg_Slot(25, false, "", 0, 5), 25);    // not a temperature slot
  EXPECT_EQ(Display_To_Quarter_Deg_Slot(25, false, "", 7, 4), 25);    // no such unit
}

// Every whole Fahrenheit degree an operator may type comes back as typed:
// the quarter stored shows as that degree, and no other quarter that shows
// it lies nearer the exact conversion (ninths of a quarter: exact).
TEST_F(ConfigHtml, FahrenheitDegreesComeBackAsTyped) {
  // Fahrenheit globally, and slot 4 of unit 0 is a temperature slot, so the two slot kinds convert
  // too.
  cgi_image.general_settings.temperature_unit = 1;
  cgi_image.unit_config[0].sensor_type[4] = 10;
  // Each kind pairs the conversion under test with the function that shows a quarter again and
  // with the exact target times nine: for an absolute value 9q = (F - 32) * 20, so 212 F gives
  // 3600, which is 9 times 400.
  struct Kind {
    const char* name;
    int32_t (*inverse)(int32_t);
    int32_t (*shown)(int32_t);
    int64_t (*exact_ninths)(int32_t);
  } kinds[] = {
      {"absolute", [](int32_t f) { return Display_To_Quarter_Deg(f, true); },
       [](int32_t q) { return Quarter_Deg_To_Display(q, cgi_image.general_settings); },
       [](int32_t f) { return (int64_t{f} * 4 - 128) * 5; }},
      {"difference", [](int32_t f) { return Display_To_Quarter_Deg(f, false); }, Quarter_Delta_To_Display,
       [](int32_t f) { return int64_t{f} * 20; }},
      {"slot limit", [](int32_t f) { return Display_To_Quarter_Deg_Slot(f, false, nullptr, 0, 4); },
       [](int32_t q) { return Quarter_Deg_To_Display(q, cgi_image.general_settings); },
       [](int32_t f) { return (int64_t{f} * 4 - 128) * 5; }},
      {"slot offset", [](int32_t f) { return Display_To_Quarter_Deg_Slot(f, true, nullptr, 0, 4); },
       Quarter_Offset_To_Display, [](int32_t f) { return int64_t{f} * 20; }},
  };
  for (const Kind& k : kinds) {
    for (int32_t f = -100; f <= 300; f++) {
      const int32_t q = k.inverse(f);
      ASSERT_EQ(k.shown(q), f) << k.name << " " << f << " F stored as " << q;
      const int64_t exact = k.exact_ninths(f), off = std::abs(q * int64_t{9} - exact);
      // One Fahrenheit degree is 20/9 of a quarter, about 2.2, so six quarters either side covers
      // every quarter that could show the same degree.
      for (int32_t other = q - 6; other <= q + 6; other++) {
        if (other != q && k.shown(other) == f) {
          ASSERT_GT(std::abs(other * int64_t{9} - exact), off) << k.name << " " << f << " F: " << other << " is nearer";
        }
      }
    }
  }
}

// A range's bound: a degree whose shown quarter lies past it is taken at the
// bound when the bound lies within that degree, else comes back outside.
TEST_F(ConfigHtml, FahrenheitBoundsTakeTheDegreeThatReachesThem) {
  // Fahrenheit on; the four-argument form takes the range's low and high bounds in quarters.
  cgi_image.general_settings.temperature_unit = 1;
  struct Case {
    int32_t typed;
    bool absolute;
    int32_t lo, hi, stored;
  } cases[] = {
      {-22, true, -120, 400, -120},  // -30 C exactly, though -120 shows as -21
      {-21, true, -120, 400, -119},
      {-23, true, -120, 400, -123},  // outside
      {212, true, -120, 400, 400},
      {213, true, -120, 400, 402},   // outside
      {5, false, 12, 60, 12},        // 3 C is 5.4 F: the bound printed rounded down
      {4, false, 12, 60, 9},         // outside
      {68, true, 80, 220, 80},
      {0, false, 0, 80, 0},
  };
  for (const Case& c : cases) {
    // For example, 213 F is exactly 181 * 20 / 9, about 402.2 quarters, which is past 400, so it
    // stays outside; 68 F is exactly 80, the low bound.
    EXPECT_EQ(Display_To_Quarter_Deg(c.typed, c.absolute, c.lo, c.hi), c.stored) << c.typed;
  }
  cgi_image.general_settings.temperature_unit = 0;
  // Celsius needs no bound snapping: -31 gives -124, below -120, and stays outside.
  EXPECT_EQ(Display_To_Quarter_Deg(-31, true, -120, 400), -124);  // Celsius: four quarters a degree, bounds or not
}

}  // namespace

#include "web/common/web_rights.h"

namespace {

TEST(ConfigRights, ModeSlotAndBitsDecide) {
  // A zero-initialised rights table, so every user and unit not set below has no bits.
  static UserTable users{};
  users.unit_rights[0] = 0x00000600u;  // user 1: unit 1 change + operate, unit 0 nothing
  users.unit_rights[1] = 0x00000001u;  // user 2: unit 0 view only
  users.own_rights[1] = 2;             // user 2: central change
  struct Case {
    uint8_t mode;
    unsigned slot, unit;
    bool view, change, operate;
  } cases[] = {
      {1, 1, 1, true, true, true},    {1, 1, 0, false, false, false}, {0, 1, 1, true, false, false},
      {2, 1, 1, false, false, false}, {1, 2, 0, true, false, false},  {1, 2, 4, true, true, false},
      {1, 17, 3, true, true, true},   {2, 17, 3, false, false, false}, {1, 0, 1, false, false, false},
      {1, 18, 1, false, false, false},
  };
  // Slot 17 holds every right in mode 1 with no table entry but none in mode 2; slots 0 and 18 get
  // nothing; mode 0 leaves only viewing; unit 4 rights come from own_rights.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " slot " << c.slot << " unit " << c.unit);
    EXPECT_EQ(Config_May_View(users, c.mode, c.slot, c.unit), c.view);
    EXPECT_EQ(Config_May_Change(users, c.mode, c.slot, c.unit), c.change);
    EXPECT_EQ(Config_May_Operate(users, c.mode, c.slot, c.unit), c.operate);
  }
  // Mask 0x5 accepts module 2 and rejects module 1, and module 4 is refused even with every mask
  // bit set.
  EXPECT_TRUE(Power_Module_Ok(0x5, 2));
  EXPECT_FALSE(Power_Module_Ok(0x5, 1));
  EXPECT_FALSE(Power_Module_Ok(0xFF, 4));
  EXPECT_FALSE(Cooling_Device_Ok(3, 11));
}

}  // namespace
