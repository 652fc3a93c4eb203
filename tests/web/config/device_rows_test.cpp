// The power and cooling rows of the unit page on a working image per case.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/client_slot.h"
#include "common/shm.h"
#include "tests/web/printed.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_session.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"

namespace {

// Counts matches, overlaps included, because the search resumes one character after each match;
// for example, "aa" occurs twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Gives each test a zeroed segment with generated language texts, the config program, web mode 1,
// user slot 17 and session 1234567.
class ConfigApplyRows : public ::testing::Test {
 protected:
  void SetUp() override {
    segment = std::make_unique<SharedSegment>();
    memset(segment.get(), 0, sizeof *segment);
    shared_segment = segment.get();
    // Every language text n reads "#n".
    uint32_t at = 1;
    // Offsets start at 1 and each text is "#n" plus its NUL, so at advances by snprintf's length
    // plus one: text 0 sits at 1, text 1 at 4, and text 10 takes 4 bytes.
    for (int n = 0; n < TEXT_COUNT; n++) {
      shared_segment->text_offsets[n] = static_cast<uint16_t>(at);
      at += static_cast<uint32_t>(snprintf(shared_segment->text_pool + at, 8, "#%d", n)) + 1;
    }
    memset(&cgi_image, 0, sizeof cgi_image);
    cgi_program = &CONFIG_PROGRAM;
    cgi_image.general_settings.web_mode = 1;
    request_user_slot = 17;
    request_session = 1234567;
    current_item = 0;
  }
  // Clears the global so no pointer outlives the segment that unique_ptr frees.
  void TearDown() override { shared_segment = nullptr; }
  // Switches to user slot 2 and gives unit u one rights byte in unit_rights[1]; for example,
  // Operator(1, 3) stores 3 << 8, that is 0x300.
  void Operator(unsigned u, uint8_t rights) {
    request_user_slot = 2;
    cgi_image.user_table.unit_rights[1] = static_cast<uint32_t>(rights) << (8 * u);
  }
  std::unique_ptr<SharedSegment> segment;
};

// Mask 0x05 has bits 0 and 2, so modules 1 and 3 are present and 2 and 4 are grey. Select 2 marks
// module 3 black, and module 1 is a white link.
TEST_F(ConfigApplyRows, ModuleSelectorLinksPresentModules) {
  cgi_image.unit_config[2].unit_type = 19;
  cgi_image.unit_config[2].module_mask = 0x05;
  shared_segment->set_requests[2][SLOT_CGI].module_select = 2;
  std::string row = Printed([] { Print_Module_Selector(2, 23, 10); });
  EXPECT_TRUE(Has(row, "<a href=\"nrvget.cgi?470304170001234567\"><font color=\"#ffffff\">1</font></a>")) << row;
  EXPECT_TRUE(Has(row, "nrvget.cgi?470324170001234567\"><font color=\"#000000\">3</font>"));
  EXPECT_TRUE(Has(row, "<font color=\"#cccccc\">2</font>"));
  EXPECT_TRUE(Has(row, "<font color=\"#cccccc\">4</font>"));
  // A module_select past the present modules shows module 1 as the selected one.
  shared_segment->set_requests[2][SLOT_CGI].module_select = 200;
  row = Printed([] { Print_Module_Selector(2, 3, 10); });
  EXPECT_TRUE(Has(row, "<font color=\"#000000\">1</font>"));
}

// Two modules with select 1. Each field row runs over eight outlets, p130 to p137, and p138 is
// absent. The markup name must come back escaped.
TEST_F(ConfigApplyRows, OutletGroupListsItsOutlets) {
  UnitConfig& config = cgi_image.unit_config[0];
  config.unit_type = 9;
  config.module_mask = 0x03;
  config.sensor_type[1] = 30;
  strcpy(config.output_name[13], "<b>pump</b>");
  cgi_image.unit_status[0].output_value[13] = 1;
  shared_segment->set_requests[0][SLOT_CGI].module_select = 1;
  std::string rows = Printed([] { Print_Outlet_Group_Rows(0, 1, 1); });
  for (const char* field : {"p130", "p137", "p140", "p147", "p200", "p207", "p150", "p157"})
    EXPECT_TRUE(Has(rows, field)) << field;
  EXPECT_FALSE(Has(rows, "p138"));
  EXPECT_TRUE(Has(rows, "name=\"p021\" value=\"10\""));
  EXPECT_TRUE(Has(rows, "value=\"&lt;b&gt;pump&lt;/b&gt;\""));
  // Output 13 on is the checked fourth field, p153, of the p150 row.
  EXPECT_TRUE(Has(rows, "name=\"p153\" checked value=\"1\""));
  EXPECT_TRUE(Has(rows, "nrvget.cgi?490114170001234567"));
  // Without the operate right: the states as text, no switch fields.
  Operator(0, 3);
  rows = Printed([] { Print_Outlet_Group_Rows(0, 1, 0); });
  EXPECT_FALSE(Has(rows, "p150"));
  EXPECT_TRUE(Has(rows, "#1027"));
  // Unit type 12 prints no p136 field.
  config.unit_type = 12;
  EXPECT_FALSE(Has(Printed([] { Print_Outlet_Group_Rows(0, 1, 0); }), "p136"));
}

// The administrator gets a checked switch p103; an operator with rights 3 gets only the state text
// #1044 in blue.
TEST_F(ConfigApplyRows, ModuleSwitchNeedsTheOperateRight) {
  cgi_image.unit_config[1].unit_type = 8;
  cgi_image.unit_config[1].sensor_type[0] = 30;
  cgi_image.unit_status[1].output_value[0] = 1;
  EXPECT_TRUE(Has(Printed([] { Print_Module_Current_Rows(1, 0, 1); }), "name=\"p103\" checked value=\"1\""));
  Operator(1, 3);
  std::string rows = Printed([] { Print_Module_Current_Rows(1, 0, 1); });
  EXPECT_FALSE(Has(rows, "p103"));
  EXPECT_TRUE(Has(rows, "<font color=\"#0000cc\">#1044</font>"));
}

// Limits are stored in tenths: 95 prints 9.5, 160 prints 16, -5 prints -0.5, and reading -12
// prints -1.2 A.
TEST_F(ConfigApplyRows, StripLimitsAndOutlets) {
  UnitConfig& config = cgi_image.unit_config[3];
  config.unit_type = 20;
  config.high_limit[2] = 95;
  config.warning_limit[2] = 160;
  config.low_limit[2] = -5;
  cgi_image.unit_status[3].sensor_value[2] = -12;
  std::string rows = Printed([] { Print_Strip_Current_Rows(3, 2); });
  EXPECT_TRUE(Has(rows, "name=\"p164\" size=3 maxlength=5 value=\"9.5\""));
  EXPECT_TRUE(Has(rows, "name=\"p165\" size=3 maxlength=5 value=\"16\""));
  EXPECT_TRUE(Has(rows, "name=\"p166\" size=3 maxlength=5 value=\"-0.5\""));
  EXPECT_TRUE(Has(rows, "-1.2 A ["));
  rows = Printed([] { Print_Outlet_Rows(3, 5, 1); });
  EXPECT_TRUE(Has(rows, "p145") && Has(rows, "p205") && Has(rows, "p155")) << rows;
  // page_state 1 is the other outlet view: it shows the range 0...16A without the p155 switch, and
  // unit type 18 shows 0...10A.
  shared_segment->client_slots[SLOT_CGI].page_state = 1;
  rows = Printed([] { Print_Outlet_Rows(3, 5, 1); });
  EXPECT_TRUE(Has(rows, "0...16A"));
  EXPECT_FALSE(Has(rows, "p155"));
  config.unit_type = 18;
  EXPECT_TRUE(Has(Printed([] { Print_Outlet_Rows(3, 5, 1); }), "0...10A"));
  // Slots past the items have no outlet.
  EXPECT_FALSE(Has(Printed([] { Print_Outlet_Rows(3, 45, 1); }), "p1"));
}

// A limits edit its unit did not take: the slot's row says so, in a strip's
// phase and outlet (both views) and a module's current, until an edit asks
// for other limits than those configured.
TEST_F(ConfigApplyRows, RowsOfLimitsTheUnitDidNotTake) {
  // The note must appear exactly once in a row whose limits the unit did not take.
  const std::string note = "<span class=\"refused\" id=\"limits-not-taken\">#2762</span>";
  UnitConfig& strip = cgi_image.unit_config[3];
  strip.unit_type = 18;
  strip.high_limit[5] = 95;
  // The asked high limit equals the configured 95 and the slot is flagged LIMITS_NOT_TAKEN, so the
  // note shows in both outlet views and in the phase rows.
  LimitSync& asked = shared_segment->limit_requests[3];
  asked.limit3[5] = 95;
  asked.slot_byte[5] = LIMITS_NOT_TAKEN;
  for (uint8_t view : {0, 1}) {
    shared_segment->client_slots[SLOT_CGI].page_state = view;
    EXPECT_EQ(Count(Printed([] { Print_Outlet_Rows(3, 5, 1); }), note), 1u) << int(view);
  }
  EXPECT_EQ(Count(Printed([] { Print_Strip_Current_Rows(3, 5); }), note), 1u);
  EXPECT_FALSE(Has(Printed([] { Print_Strip_Current_Rows(3, 4); }), note)) << "another slot";
  // The configured 100 now differs from the asked 95, so the flag no longer applies.
  strip.high_limit[5] = 100;  // posted, not yet asked for
  EXPECT_FALSE(Has(Printed([] { Print_Outlet_Rows(3, 5, 1); }), note));
  // Asked again with 100 and the flag cleared: no note.
  asked.limit3[5] = 100;
  asked.slot_byte[5] = 0;  // asked for
  EXPECT_FALSE(Has(Printed([] { Print_Outlet_Rows(3, 5, 1); }), note));

  // Module unit type 9 with two modules and select 1; flagging slot byte 1 puts the note once in
  // Print_Outlet_Group_Rows(0, 3, 1).
  UnitConfig& module = cgi_image.unit_config[0];
  module.unit_type = 9;
  module.module_mask = 0x03;
  module.sensor_type[3] = 30;
  shared_segment->set_requests[0][SLOT_CGI].module_select = 1;
  shared_segment->limit_requests[0].slot_byte[1] = LIMITS_NOT_TAKEN;
  EXPECT_EQ(Count(Printed([] { Print_Outlet_Group_Rows(0, 3, 1); }), note), 1u);
}

// Item 7 reads sensor 2*7+15 = 29, so 2301 prints as 230.1 V. Outputs 15 and 16 become p160 =
// 260.0 and p161 = 110.0, and item 12 prints no p160 field.
TEST_F(ConfigApplyRows, PowerChannelLayout) {
  UnitStatus& status = cgi_image.unit_status[0];
  status.sensor_value[2 * 7 + 15] = 2301;
  status.output_value[15] = 2600;
  status.output_value[16] = 1100;
  current_item = 7;
  std::string rows = Printed([] { Print_Power_Channel_Rows(0, 7, 1, 18, 160, "V", "a", "b"); });
  EXPECT_TRUE(Has(rows, "#318 #95 2")) << rows;
  EXPECT_TRUE(Has(rows, "230.1 V ["));
  EXPECT_TRUE(Has(rows, "name=\"p160\" size=3 maxlength=5 value=\"260.0\""));
  EXPECT_TRUE(Has(rows, "name=\"p161\" size=3 maxlength=5 value=\"110.0\""));
  EXPECT_TRUE(Has(rows, "name=\"p021\" value=\"7\""));
  EXPECT_FALSE(Has(Printed([] { Print_Power_Channel_Rows(0, 12, 1, 18, 160, "V", "a", "b"); }), "p160"));
}

// A header argument of 2 returns 0 and a link; 0x42 returns 1 and a list. With sensor_count 12 the
// list has three options, with none selected and colors set by message status.
TEST_F(ConfigApplyRows, CoolingDeviceHeaderAndList) {
  UnitStatus& status = cgi_image.unit_status[1];
  status.sensor_count = 12;
  status.message_status[4] = 4;
  status.message_status[5] = 6;
  status.message_status[6] = 5;
  status.message_status[8] = 6;
  status.message_status[9] = 4;
  status.message_status[10] = 4;
  cgi_image.set_requests[1][SLOT_CGI].device_select = 5;
  std::string header = Printed([] { EXPECT_EQ(Print_Device_Header(1, 2), 0); });
  EXPECT_TRUE(Has(header, "nrvget.cgi?470267170001234567")) << header;
  // The device row is black: the master, ok, in the light green, not the pages' dark one.
  EXPECT_TRUE(Has(header, "<font color=\"#009900\">Master</font></a>")) << header;
  std::string list = Printed([] { EXPECT_EQ(Print_Device_Header(1, 0x42), 1); });
  EXPECT_EQ(Count(list, "<option"), 3u);
  EXPECT_FALSE(Has(list, "selected"));
  EXPECT_TRUE(Has(list, "value=\"1\" style=\"color:#8b0000\"> Slave 1")) << list;
  EXPECT_TRUE(Has(list, "value=\"2\" style=\"color:#6a3a00\"> Slave 2"));
  // One device: the name without a link.
  status.sensor_count = 4;
  EXPECT_FALSE(Has(Printed([] { Print_Device_Header(1, 2); }), "<a "));
  // Counts past ten devices list ten.
  status.sensor_count = 63;
  EXPECT_EQ(Count(Printed([] { Print_Device_Header(1, 0x40); }), "<option"), 10u);
}

// Device 2 edits item 4; output 4 = 100 shows 25 in p112 and output 5 = 40 shows 10 in p114. In
// Fahrenheit 25 becomes 77 with a range of 68...131°F, and a device_select of 9, past the devices,
// falls back to item 0.
TEST_F(ConfigApplyRows, CoolingSetPoints) {
  cgi_image.set_requests[2][SLOT_CGI].device_select = 2;
  cgi_image.unit_status[2].sensor_count = 12;
  cgi_image.unit_status[2].output_value[4] = 100;
  cgi_image.unit_status[2].output_value[5] = 40;
  std::string rows = Printed([] { Print_Cooling_Setpoint_Rows(2, 9); });
  EXPECT_TRUE(Has(rows, "name=\"p021\" value=\"4\""));
  EXPECT_TRUE(Has(rows, "name=\"p112\" size=3 maxlength=3 value=\"25\""));
  EXPECT_TRUE(Has(rows, "name=\"p114\" size=2 maxlength=2 value=\"10\""));
  cgi_image.general_settings.temperature_unit = 1;
  rows = Printed([] { Print_Cooling_Setpoint_Rows(2, 9); });
  EXPECT_TRUE(Has(rows, "value=\"77\"") && Has(rows, "68...131&deg;F"));
  // A device_select past the devices shows the master's items.
  cgi_image.set_requests[2][SLOT_CGI].device_select = 9;
  EXPECT_TRUE(Has(Printed([] { Print_Cooling_Setpoint_Rows(2, 9); }), "name=\"p021\" value=\"0\""));
}

// Rows start empty; once sensors 27, 12, 13 and output 3 are set, the info row shows 99°C and
// -02°C, the p084 and p085 radios are checked and the p086 control appears.
TEST_F(ConfigApplyRows, LiquidCoolingRows) {
  UnitStatus& status = cgi_image.unit_status[0];
  // Without a control module only blank rows.
  EXPECT_FALSE(Has(Printed([] { Print_Liquid_Cooling_Control_Rows(0); }), "<input"));
  EXPECT_FALSE(Has(Printed([] { Print_Liquid_Cooling_Setpoint_Rows(0, 3); }), "p083"));
  status.sensor_value[27] = 0x81;
  status.sensor_value[12] = 250;
  status.sensor_value[13] = -8;
  status.output_value[3] = 0x83;
  std::string info = Printed([] { Print_Liquid_Cooling_Info_Rows(0); });
  EXPECT_TRUE(Has(info, "99&deg;C&nbsp;&nbsp;-02&deg;C")) << info;
  std::string rows = Printed([] { Print_Liquid_Cooling_Setpoint_Rows(0, 3); });
  EXPECT_TRUE(Has(rows, "name=\"p084\" checked value=\"3\""));
  EXPECT_TRUE(Has(rows, "name=\"p085\" checked value=\"1\""));
  EXPECT_TRUE(Has(Printed([] { Print_Liquid_Cooling_Control_Rows(0); }), "name=\"p086\""));
}

}  // namespace
