// Unit defaults: what a newly detected unit's configuration looks like, by
// unit kind, sensor type and output type.
#include "daemon/monitor/unit_defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "common/shm.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/messages.h"

namespace {

// Each test gets a zeroed segment and work copy, plus a small text pool from which the defaults
// take their names; table-driven tests call SetUp again for every row to start clean.
class UnitDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The segment is static so it outlives each test, which is why it is zeroed here and why
    // TearDown only drops the pointer.
    static SharedSegment segment;
    memset(&segment, 0, sizeof segment);
    memset(&nrv_work, 0, sizeof nrv_work);
    shared_segment = &segment;
    // Pool offset 0 is never given to a text; the first text starts at 1.
    pool_end = 1;
    limits_changed = 0;
    // Every unit starts with no type and in the new state. In that state, as the tests below
    // expect, only slots whose type changed are set up.
    for (int u = 0; u < UNIT_COUNT; u++) {
      nrv_work.unit_config[u].unit_type = UNIT_TYPE_NONE;
      nrv_work.unit_status[u].unit_state = UNIT_STATE_NEW;
    }
    // Sensor names sit at 2000 plus the sensor type (10 is Temperature, 30 is Current) and output
    // names at 2200 plus the output type. Entries 1900 to 1903 are the door messages. Example:
    // "not used" takes offsets 1 to 9, so "Door" starts at 10.
    Put_Text(2001, "not used");
    Put_Text(2004, "Door");
    Put_Text(2010, "Temperature");
    Put_Text(2011, "Analog");
    Put_Text(2015, "Lock");
    Put_Text(2030, "Current");
    Put_Text(2038, "RFID tag");
    Put_Text(2076, "Voltage");
    Put_Text(2078, "Load");
    Put_Text(2082, "Outlet");
    Put_Text(2100, "Radio temperature");
    Put_Text(2200 + 4, "Door lock");
    Put_Text(2200 + 9, "Relay");
    Put_Text(1900, "Door 1 open");
    Put_Text(1901, "Door 1 unlocked");
    Put_Text(1902, "Door 2 open");
    Put_Text(1903, "Door 2 unlocked");
  }
  void TearDown() override { shared_segment = nullptr; }

  // These shorthands default to unit 0, the unit most tests use.
  UnitConfig& cfg(int u = 0) { return nrv_work.unit_config[u]; }
  UnitStatus& st(int u = 0) { return nrv_work.unit_status[u]; }
  BusStatus& bus(int u = 0) { return nrv_work.bus_status[u]; }

  // The bus image of a unit as identification leaves it.
  void Bus_Unit(uint8_t type, std::initializer_list<uint8_t> sensors, std::initializer_list<uint8_t> outputs = {},
                int u = 0) {
    // Builds a bus image: the name with its terminator, a fixed serial, sensor values 100 + i,
    // output values equal to their index, and both counts taken from the list lengths.
    bus(u).unit_type = type;
    // Seven bytes are copied so that the NUL goes along with the six characters.
    memcpy(bus(u).name, "Rack 7", 7);
    bus(u).serial = 4711;
    int i = 0;
    for (uint8_t t : sensors) {
      bus(u).sensor_type[i] = t;
      bus(u).value[i] = 100 + i;
      i++;
    }
    bus(u).value_count = static_cast<uint8_t>(i);
    int j = 0;
    for (uint8_t t : outputs) {
      bus(u).output_type[j] = t;
      bus(u).output_value[j] = j;
      j++;
    }
    bus(u).output_count = static_cast<uint8_t>(j);
  }

  // Appends a NUL-terminated text at pool_end, stores its start in the 16-bit text_offsets[n], and
  // moves pool_end past the terminator.
  void Put_Text(int n, const char* text) {
    const size_t len = strlen(text) + 1;
    memcpy(shared_segment->text_pool + pool_end, text, len);
    shared_segment->text_offsets[n] = static_cast<uint16_t>(pool_end);
    pool_end += len;
  }
  // This is the next free pool offset; SetUp sets it back to 1.
  size_t pool_end = 1;
};

// --- sensor defaults by sensor type ---------------------------------------

struct SensorCase {
  // Unit kind and bus sensor type go in, and slot says where the type is placed. The remaining
  // fields are the configuration values expected in that slot afterwards.
  uint8_t unit_type;
  uint8_t sensor_type;
  int slot;
  int32_t high, warning, low;
  uint8_t hysteresis;
  int32_t setting, scale_high;
  const char* unit_text;
  int32_t delay;
};

// The same sensor type 10 gets warning 220 on IO and wireless units but 140 on climate and fan
// units. Type 30 keeps low 10 only on QEL_4. Unknown types 99 and 3 expect every field at 0.
TEST_F(UnitDefaultsTest, SensorDefaultsFollowTheTypeTable) {
  const SensorCase cases[] = {
      {UNIT_TYPE_IO, 5, 0, 200, 100, 10, 5, 1, 0, "", 0},
      {UNIT_TYPE_IO, 8, 0, 0, 0, 0, 0, 0, 0, "", 10},
      {UNIT_TYPE_IO, 10, 0, 260, 220, 40, 5, 1, 0, "", 0},
      {UNIT_TYPE_CLIMATE, 10, 0, 260, 140, 40, 5, 1, 0, "", 0},
      {UNIT_TYPE_FAN_CONTROL, 10, 0, 260, 140, 40, 5, 1, 0, "", 0},
      {UNIT_TYPE_WIRELESS_16, 100, 0, 260, 220, 40, 5, 1, 0, "", 0},
      {UNIT_TYPE_WIRELESS_32, 101, 0, 260, 220, 40, 5, 1, 0, "", 0},
      {UNIT_TYPE_IO, 11, 0, 95, 90, 10, 5, 1, 100, "%", 0},
      {UNIT_TYPE_IO, 12, 0, 85, 75, 0, 5, 1, 0, "", 0},
      {UNIT_TYPE_WIRELESS_16, 102, 0, 85, 75, 0, 5, 1, 0, "", 0},
      {UNIT_TYPE_IO, 18, 0, 250, 240, 80, 5, 1, 0, "", 0},
      {UNIT_TYPE_QEL_4, 30, 0, 130, 70, 10, 5, 10, 0, "", 0},
      {UNIT_TYPE_QEL_8X, 30, 0, 130, 70, 0, 5, 10, 0, "", 0},
      {UNIT_TYPE_QEL_6X, 30, 0, 130, 70, 0, 5, 10, 0, "", 0},
      {UNIT_TYPE_IO, 34, 0, 95, 90, 0, 5, 1, 0, "", 0},
      {UNIT_TYPE_QEL_8X, 82, 5, 50, 20, 0, 5, 10, 0, "", 0},
      {UNIT_TYPE_QEL_8, 82, 11, 50, 20, 0, 5, 10, 0, "", 0},
      {UNIT_TYPE_QEL_8, 82, 12, 100, 30, 0, 5, 10, 0, "", 0},
      {UNIT_TYPE_WIRELESS_32, 106, 0, 800, 600, 0, 5, 1, 100, "%", 0},
      {UNIT_TYPE_IO, 99, 0, 0, 0, 0, 0, 0, 0, "", 0},
      {UNIT_TYPE_IO, 3, 0, 0, 0, 0, 0, 0, 0, "", 0},
  };
  for (const SensorCase& c : cases) {
    SCOPED_TRACE("unit type " + std::to_string(c.unit_type) + " sensor type " + std::to_string(c.sensor_type));
    // GoogleTest already ran SetUp once; it runs again here so every row starts from fresh
    // records.
    SetUp();
    UnitConfig& k = cfg();
    // Stale values that a default must overwrite.
    k.high_limit[c.slot] = k.low_limit[c.slot] = k.warning_limit[c.slot] = -7;
    k.offset[c.slot] = 33;
    k.delay[c.slot] = 44;
    k.scale_low[c.slot] = 9;
    k.unit_type = c.unit_type;
    bus().sensor_type[c.slot] = c.sensor_type;
    // value_count is slot + 1, so the row's slot is the last one visited; slot 12, for example,
    // gives 13 values.
    bus().value_count = static_cast<uint8_t>(c.slot + 1);
    Set_Sensor_Defaults(0, 0);
    EXPECT_EQ(k.sensor_type[c.slot], c.sensor_type);
    EXPECT_EQ(k.high_limit[c.slot], c.high);
    EXPECT_EQ(k.warning_limit[c.slot], c.warning);
    EXPECT_EQ(k.low_limit[c.slot], c.low);
    EXPECT_EQ(k.hysteresis[c.slot], c.hysteresis);
    EXPECT_EQ(k.sensor_setting[c.slot], c.setting);
    // scale_low and offset are expected at 0 in every row, whatever the row's limits are.
    EXPECT_EQ(k.scale_low[c.slot], 0);
    EXPECT_EQ(k.scale_high[c.slot], c.scale_high);
    EXPECT_STREQ(k.unit_text[c.slot], c.unit_text);
    EXPECT_EQ(k.offset[c.slot], 0);
    EXPECT_EQ(k.delay[c.slot], c.delay);
  }
}

// For these six sensor types on a QEL_M unit, the configured limits, offset and delay must
// survive, while hysteresis and sensor_setting still become 5 and 10.
TEST_F(UnitDefaultsTest, CurrentKindsKeepTheirLimitsOffsetAndDelay) {
  for (uint8_t type : {72, 73, 75, 77, 79, 81}) {
    SetUp();
    cfg().unit_type = UNIT_TYPE_QEL_M;
    cfg().high_limit[0] = 500;
    cfg().warning_limit[0] = 400;
    cfg().low_limit[0] = -5;
    cfg().offset[0] = 3;
    cfg().delay[0] = 12;
    bus().sensor_type[0] = type;
    bus().value_count = 1;
    Set_Sensor_Defaults(0, 0);
    EXPECT_EQ(cfg().high_limit[0], 500) << int(type);
    EXPECT_EQ(cfg().warning_limit[0], 400);
    EXPECT_EQ(cfg().low_limit[0], -5);
    EXPECT_EQ(cfg().offset[0], 3);
    EXPECT_EQ(cfg().delay[0], 12);
    EXPECT_EQ(cfg().hysteresis[0], 5);
    EXPECT_EQ(cfg().sensor_setting[0], 10);
  }
}

// Sixty slots alternate between current and outlet, but the limit tables hold only forty entries.
// Reports get 0/70/130 for current and 20/50 for outlet, requests are filled with 0xFFFF through
// slot 39, and limits_changed is raised.
TEST_F(UnitDefaultsTest, PowerLimitsGoToTheLimitTablesWithinTheirForty) {
  cfg().unit_type = UNIT_TYPE_QEL_8X;
  bus().value_count = 60;
  // Odd slots are outlets and even slots are currents, so slot 0 is current and slot 1 is outlet.
  for (int i = 0; i < 60; i++) bus().sensor_type[i] = i % 2 ? SENSOR_TYPE_OUTLET : SENSOR_TYPE_CURRENT;
  // Bytes right behind the limit tables must survive slots 40..59.
  shared_segment->limit_reports[0].slot_byte[0] = 0x5A;
  shared_segment->limit_requests[0].slot_byte[0] = 0x5A;
  Set_Sensor_Defaults(0, 0);
  const LimitSync& report = shared_segment->limit_reports[0];
  const LimitSync& request = shared_segment->limit_requests[0];
  EXPECT_EQ(report.limit1[0], 0);     // current on a strip: low 0
  EXPECT_EQ(report.limit2[0], 70);
  EXPECT_EQ(report.limit3[0], 130);
  EXPECT_EQ(report.limit2[1], 20);    // outlet on a strip: 50/20
  EXPECT_EQ(report.limit3[1], 50);
  // The request's changed[0] is expected to stay 0 even though its limits were written.
  EXPECT_EQ(request.limit1[39], 0xFFFF);
  EXPECT_EQ(request.limit2[39], 0xFFFF);
  EXPECT_EQ(request.limit3[39], 0xFFFF);
  EXPECT_EQ(report.slot_byte[0], 0x5A);
  EXPECT_EQ(request.slot_byte[0], 0x5A);
  EXPECT_EQ(request.changed[0], 0);
  EXPECT_EQ(limits_changed, 1);
}

// In the new state, slot 0 already holds the bus type, so it keeps its limit and name and gets no
// message status. Slot 1 changes type, so it gets the humidity defaults (high 85) and
// MSG_STATUS_NEW.
TEST_F(UnitDefaultsTest, OnlyChangedSlotsAreSetUpUnlessTheUnitChanged) {
  cfg().unit_type = UNIT_TYPE_IO;
  cfg().sensor_type[0] = SENSOR_TYPE_TEMPERATURE;
  cfg().high_limit[0] = 300;
  strcpy(cfg().sensor_name[0], "Inlet");
  bus().sensor_type[0] = SENSOR_TYPE_TEMPERATURE;
  bus().sensor_type[1] = SENSOR_TYPE_HUMIDITY;
  bus().value_count = 2;
  Set_Sensor_Defaults(0, 0);
  EXPECT_EQ(cfg().high_limit[0], 300);
  EXPECT_STREQ(cfg().sensor_name[0], "Inlet");
  EXPECT_EQ(st().message_status[0], 0);
  EXPECT_EQ(cfg().high_limit[1], 85);
  EXPECT_EQ(st().message_status[1], MSG_STATUS_NEW);

  // Marking the unit as changed makes slot 0 get the temperature defaults too, despite its
  // unchanged type.
  st().unit_state = UNIT_STATE_CHANGED;
  Set_Sensor_Defaults(0, 0);
  EXPECT_EQ(cfg().high_limit[0], 260);
  EXPECT_STREQ(cfg().sensor_name[0], "Temperature");
  EXPECT_EQ(st().message_status[0], MSG_STATUS_NEW);
}

// Wireless slots configured as type 2 or 3 keep that type and name against the bus type, while
// slot 0's limit is still rewritten. Slot 2, configured as 1, takes the bus type and its defaults.
TEST_F(UnitDefaultsTest, WirelessSlotKeepsAConfiguredDigitalKind) {
  cfg().unit_type = UNIT_TYPE_WIRELESS_16;
  cfg().sensor_type[0] = 2;
  strcpy(cfg().sensor_name[0], "Window");
  cfg().sensor_type[1] = 3;
  cfg().sensor_type[2] = 1;
  cfg().high_limit[0] = 77;
  bus().sensor_type[0] = SENSOR_TYPE_WL_TEMPERATURE_D;
  bus().sensor_type[1] = SENSOR_TYPE_WL_ANALOG;
  bus().sensor_type[2] = SENSOR_TYPE_WL_HUMIDITY;
  bus().value_count = 3;
  Set_Sensor_Defaults(0, 0);
  EXPECT_EQ(cfg().sensor_type[0], 2);
  EXPECT_STREQ(cfg().sensor_name[0], "Window");
  EXPECT_EQ(st().message_status[0], 0);
  EXPECT_EQ(cfg().high_limit[0], 0);  // written again for its own kind
  EXPECT_EQ(cfg().sensor_type[1], 3);
  EXPECT_EQ(cfg().sensor_type[2], SENSOR_TYPE_WL_HUMIDITY);
  EXPECT_EQ(st().message_status[2], MSG_STATUS_NEW);
  EXPECT_EQ(cfg().high_limit[2], 85);
}

// Counts of 200 are held to 60 sensors and 40 outputs. The last slots, 59 and 39, must still
// receive their defaults.
TEST_F(UnitDefaultsTest, CountsOverTheArraysAreHeldAtTheirEnds) {
  cfg().unit_type = UNIT_TYPE_IO;
  bus().value_count = 200;
  bus().output_count = 200;
  memset(bus().sensor_type, SENSOR_TYPE_HUMIDITY, sizeof bus().sensor_type);
  memset(bus().output_type, 4, sizeof bus().output_type);
  Set_Sensor_Defaults(0, 1);
  EXPECT_EQ(st().sensor_count, 60);
  EXPECT_EQ(st().output_count, 40);
  EXPECT_EQ(cfg().high_limit[59], 85);
  EXPECT_EQ(cfg().output_time[39], 20);
  EXPECT_EQ(cfg().message_count, 0);  // the sensor step leaves the count to the fillers
}

// --- outputs ----------------------------------------------------------------

struct OutputCase {
  // a to d are the expected output_switch, output_time, output_mode and output_link, in that
  // order.
  uint8_t type;
  int32_t a, b, c, d;
  uint8_t flag;  // 9 = left as it was
};

// Each row seeds 55 in all four output fields and flag 9. Types 7, 9 and 1 expect the flag to stay
// at 9. With no sensors, output 0 uses message 0, which is expected as MSG_STATUS_NEW.
TEST_F(UnitDefaultsTest, OutputDefaultsFollowTheTypeTable) {
  const OutputCase cases[] = {{4, 1, 20, 0, 0, 2},  {5, 1, 20, 0, 0, 2},  {6, 1, 20, 0, 0, 2},
                              {7, 0, 0, 2, 0, 9},   {10, 1, 10, 1, 0, 2}, {12, 1, 20, 1, 0, 2},
                              {13, 1, 20, 1, 0, 2}, {9, 0, 0, 0, 0, 9},   {1, 0, 0, 0, 0, 9}};
  for (const OutputCase& c : cases) {
    SCOPED_TRACE("output type " + std::to_string(c.type));
    SetUp();
    cfg().output_switch[0] = cfg().output_time[0] = cfg().output_mode[0] = cfg().output_link[0] = 55;
    st().output_flag[0] = 9;
    st().output_type[0] = 1;
    bus().output_type[0] = c.type;
    bus().output_value[0] = 6;
    bus().output_count = 1;
    // The status already holds output type 1, so the unit is marked as changed to keep that slot
    // from being skipped as unchanged.
    if (c.type == 1) st().unit_state = UNIT_STATE_CHANGED;
    Set_Sensor_Defaults(0, 0);
    EXPECT_EQ(st().output_type[0], c.type);
    EXPECT_EQ(st().output_value[0], 6);
    EXPECT_EQ(cfg().output_switch[0], c.a);
    EXPECT_EQ(cfg().output_time[0], c.b);
    EXPECT_EQ(cfg().output_mode[0], c.c);
    EXPECT_EQ(cfg().output_link[0], c.d);
    EXPECT_EQ(st().output_flag[0], c.flag);
    EXPECT_EQ(st().message_status[0], MSG_STATUS_NEW);
  }
}

// Fifty-eight sensors plus four outputs would reach message 61, but there are only sixty messages.
// Messages 58 and 59 must be NEW, while message_force must stay untouched.
TEST_F(UnitDefaultsTest, OutputMessagesAfterTheSensorsStayInsideTheMessages) {
  bus().value_count = 58;
  bus().output_count = 4;
  memset(bus().output_type, 9, 4);
  Set_Sensor_Defaults(0, 1);
  EXPECT_EQ(st().message_status[58], MSG_STATUS_NEW);
  EXPECT_EQ(st().message_status[59], MSG_STATUS_NEW);
  EXPECT_EQ(st().output_type[3], 9);
  EXPECT_STREQ(cfg().output_name[0], "Relay");
  EXPECT_EQ(st().message_force[0], 0);  // the byte after message_status is not touched
}

// --- the kinds --------------------------------------------------------------

TEST_F(UnitDefaultsTest, TypeAndNameComeFromTheBusUnlessTheNameIsLocked) {
  Bus_Unit(UNIT_TYPE_IO, {10});
  Set_Unit_Defaults(0);
  EXPECT_EQ(cfg().unit_type, UNIT_TYPE_IO);
  EXPECT_STREQ(st().name, "Rack 7");

  SetUp();
  Bus_Unit(UNIT_TYPE_IO, {10});
  strcpy(st().name, "Mine");
  st().name_locked = 1;
  // The bus name is filled with no terminator; once unlocked, the name must hold exactly those ten
  // characters, so the copy has to end the string itself.
  memset(bus().name, 'x', sizeof bus().name);  // no NUL from the bus
  Set_Unit_Defaults(0);
  EXPECT_STREQ(st().name, "Mine");
  st().name_locked = 0;
  Set_Unit_Defaults(0);
  EXPECT_EQ(std::string(st().name), std::string(10, 'x'));
}

// For these types, only the bus type is taken; the message count, the sensor types and the sensor
// count stay as they were.
TEST_F(UnitDefaultsTest, KindsWithoutDefaultsKeepTheirConfiguration) {
  for (uint8_t type : {0, 1, 14, 16, 24, 200}) {
    SetUp();
    Bus_Unit(type, {10, 10});
    cfg().message_count = 7;
    Set_Unit_Defaults(0);
    EXPECT_EQ(cfg().unit_type, type);
    EXPECT_EQ(cfg().message_count, 7);
    EXPECT_EQ(cfg().sensor_type[0], 0);
    EXPECT_EQ(st().sensor_count, 0);
  }
}

// Message count the kind leaves, and the name of message 0.
struct KindCase {
  uint8_t type;
  std::initializer_list<uint8_t> sensors;
  std::initializer_list<uint8_t> outputs;
  uint8_t message_count;
  const char* first_message;
};

// Counts vary by kind. The two wireless kinds give 16 and 32 from a single sensor, and QEL_M and
// QEL_32 give 12 even with no sensors.
TEST_F(UnitDefaultsTest, EveryKindSetsUpItsMessages) {
  const KindCase cases[] = {
      {UNIT_TYPE_IO, {10, 11}, {9}, 4, "Temperature"},
      {UNIT_TYPE_CLIMATE, {10}, {9}, 3, "Temperature"},
      {UNIT_TYPE_FAN_CONTROL, {10}, {}, 3, "Temperature"},
      {UNIT_TYPE_COOLING, {10, 10, 10, 10, 10}, {}, 5, "Temperature"},
      {UNIT_TYPE_LIQUID_COOLING, {10, 10}, {}, 4, "Temperature"},
      {UNIT_TYPE_QEL_4, {30, 30, 30}, {}, 3, "Current"},
      {UNIT_TYPE_QEL_8, {82, 82}, {}, 2, "Outlet"},
      {UNIT_TYPE_QEL_M, {72, 73}, {}, 12, "Voltage 1:1"},
      {UNIT_TYPE_QEL_32, {}, {}, 12, "Voltage 1:1"},
      {UNIT_TYPE_WIRELESS_16, {100}, {}, 16, "Radio temperature"},
      {UNIT_TYPE_WIRELESS_32, {100}, {}, 32, "Radio temperature"},
      {UNIT_TYPE_QEL_8X, {30, 82, 82}, {}, 3, "Current"},
      {UNIT_TYPE_ACCESS, {4}, {}, 4, "Door 1 open"},
      {UNIT_TYPE_VAM, {38}, {}, 1, "RFID tag"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE("unit type " + std::to_string(c.type));
    SetUp();
    Bus_Unit(c.type, c.sensors, c.outputs);
    Set_Unit_Defaults(0);
    EXPECT_EQ(cfg().unit_type, c.type);
    EXPECT_EQ(cfg().message_count, c.message_count);
    EXPECT_STREQ(cfg().message_text[0], c.first_message);
  }
}

// Type 30 slots among the first twelve (0, 3, 6, 9) get relay, buzzer and report flags of 0, while
// slot 12, also type 30, keeps 1. changed is raised only when such a slot exists; the second part,
// with types 31 and 32 only, leaves it at 0.
TEST_F(UnitDefaultsTest, ModuleCurrentSensorsDoNotAlarmByDefault) {
  Bus_Unit(UNIT_TYPE_QEL_S, {30, 31, 32, 30, 31, 32, 30, 31, 32, 30, 31, 32, 30});
  Set_Unit_Defaults(0);
  EXPECT_EQ(cfg().relay_flag[0], 0);
  EXPECT_EQ(cfg().buzzer_flag[9], 0);
  EXPECT_EQ(cfg().report_flag[3][3], 0);
  EXPECT_EQ(cfg().relay_flag[1], 1);   // the module's state sensor still reports
  EXPECT_EQ(cfg().report_flag[1][0], 1);
  EXPECT_EQ(cfg().relay_flag[12], 1);  // only the first twelve slots
  EXPECT_EQ(cfg().changed, 1);

  SetUp();
  Bus_Unit(UNIT_TYPE_QEL_S, {31, 32});
  Set_Unit_Defaults(0);
  EXPECT_EQ(cfg().changed, 0);
}

// The twelve names are built from the Voltage and Load texts with a group:channel suffix, three
// channels per group and two groups.
TEST_F(UnitDefaultsTest, MainUnitNamesItsTwelveChannelMessages) {
  Bus_Unit(UNIT_TYPE_QEL_23, {72});
  Set_Unit_Defaults(0);
  const char* expected[12] = {"Voltage 1:1", "Voltage 1:2", "Voltage 1:3", "Load 1:1", "Load 1:2", "Load 1:3",
                              "Voltage 2:1", "Voltage 2:2", "Voltage 2:3", "Load 2:1", "Load 2:2", "Load 2:3"};
  for (int m = 0; m < 12; m++) EXPECT_STREQ(cfg().message_text[m], expected[m]) << m;
  EXPECT_EQ(cfg().relay_flag[11], 1);
}

// The checks fit message m carrying the digit m / 4 at byte 19; message 8, for example, gets '2'.
// Output names carry their digit past the terminator, which is why output 3 still compares equal
// to "Relay".
TEST_F(UnitDefaultsTest, CoolingUnitNumbersItsDevicesInByte19) {
  Bus_Unit(UNIT_TYPE_COOLING, {10, 10, 10, 10, 10, 10, 10, 10, 10}, {9, 9, 9, 9});
  Set_Unit_Defaults(0);
  EXPECT_EQ(cfg().message_text[0][19], '0');
  EXPECT_EQ(cfg().message_text[4][19], '1');
  EXPECT_EQ(cfg().message_text[8][19], '2');
  // Byte 20 staying 0 shows that the digit is the only byte written past the text.
  EXPECT_EQ(cfg().message_text[8][20], 0);
  EXPECT_STREQ(cfg().output_name[3], "Relay");
  EXPECT_EQ(cfg().output_name[3][19], '1');
  EXPECT_EQ(cfg().output_name[19][19], '9');
  EXPECT_EQ(cfg().output_name[20][19], 0);
}

// A 16-slot unit clears marks 0 to 15 and keeps mark 16, and its output types are reset to 1.
TEST_F(UnitDefaultsTest, WirelessUnitsClearTheirSlotMarksAndOutputs) {
  memset(wireless_slot_marks[1], 1, sizeof wireless_slot_marks[1]);
  Bus_Unit(UNIT_TYPE_WIRELESS_16, {100}, {}, 1);
  st(1).output_type[5] = 9;
  Set_Unit_Defaults(1);
  EXPECT_EQ(wireless_slot_marks[1][15], 0);
  EXPECT_EQ(wireless_slot_marks[1][16], 1);
  EXPECT_EQ(st(1).output_type[5], 1);

  // There is no SetUp in between, so the 32-slot case starts from the marks the first call left
  // and must clear up to mark 31.
  Bus_Unit(UNIT_TYPE_WIRELESS_32, {100}, {}, 1);
  Set_Unit_Defaults(1);
  EXPECT_EQ(wireless_slot_marks[1][31], 0);
}

// Only unit 2's entry in the shared segment gets ext_request 123; unit 0 and the work copy keep 0.
TEST_F(UnitDefaultsTest, RackControllerAsksUnitbusToRestartItsExchange) {
  Bus_Unit(UNIT_TYPE_VAM, {38, 38}, {}, 2);
  Set_Unit_Defaults(2);
  EXPECT_EQ(shared_segment->ext_unit_data[2].ext_request, 123);
  EXPECT_EQ(shared_segment->ext_unit_data[0].ext_request, 0);
  EXPECT_EQ(nrv_work.ext_unit_data[2].ext_request, 0);
  EXPECT_EQ(cfg(2).sensor_type[1], SENSOR_TYPE_RFID_TAG);
}

// --- access units -----------------------------------------------------------

TEST_F(UnitDefaultsTest, AccessUnitGetsAMessagePerDoorContactAndLock) {
  // Door 1: contact in slot 1, lock in slot 2; door 2: contact only (slot 4).
  Bus_Unit(UNIT_TYPE_ACCESS, {1, 4, 15, 1, 4, 1, 20, 20});
  // Door 2 has no lock, so message 3 is "not used". All four message statuses are expected to be
  // OFF, not NEW.
  Set_Unit_Defaults(0);
  EXPECT_EQ(cfg().message_count, 4);
  EXPECT_STREQ(cfg().message_text[0], "Door 1 open");
  EXPECT_STREQ(cfg().message_text[1], "Door 1 unlocked");
  EXPECT_STREQ(cfg().message_text[2], "Door 2 open");
  EXPECT_STREQ(cfg().message_text[3], "not used");
  for (int m = 0; m < 4; m++) EXPECT_EQ(st().message_status[m], MSG_STATUS_OFF) << m;
  EXPECT_EQ(cfg().relay_flag[2], 1);
  EXPECT_EQ(cfg().relay_flag[3], 0);
}

TEST_F(UnitDefaultsTest, AccessUnitWithDoorOptionNeedsContactAndLockAndIgnoresSlot0) {
  nrv_work.system_state.zu_zizadore = 1;
  // Door 1: contact in slot 0 (counts as none), lock in slot 1; door 2: contact 3, lock output in slot 4.
  Bus_Unit(UNIT_TYPE_ACCESS, {4, 15, 1, 4, 1, 1}, {1, 1, 1, 1, 10});
  // Door 1's contact in slot 0 counts as absent, so both of its messages stay empty with relay
  // flag 0. Door 2, with a contact and a lock output, gets both messages.
  Set_Unit_Defaults(0);
  EXPECT_EQ(cfg().message_count, 4);
  EXPECT_STREQ(cfg().message_text[0], "");
  EXPECT_STREQ(cfg().message_text[1], "");
  EXPECT_EQ(cfg().relay_flag[0], 0);
  EXPECT_STREQ(cfg().message_text[2], "Door 2 open");
  EXPECT_STREQ(cfg().message_text[3], "Door 2 unlocked");
  EXPECT_EQ(cfg().report_flag[3][2], 1);
}

}  // namespace

namespace {

// Bus images are the units' word: any type, any count. Whatever they hold,
// the defaults of unit 1 stay inside unit 1's records and limit slots.
TEST_F(UnitDefaultsTest, RandomBusImagesStayInsideTheirUnit) {
  // A fixed linear congruential generator keeps the rounds repeatable; each call returns bits 16
  // to 23 of the new state.
  uint32_t seed = 12345;
  auto rand8 = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  // The snapshot has the segment's type, matching the layout nrv_work is copied with; being static
  // keeps it off the stack.
  static SharedSegment before;
  for (int round = 0; round < 3000; round++) {
    SetUp();
    BusStatus& b = bus(1);
    uint8_t* raw = reinterpret_cast<uint8_t*>(&b);
    for (size_t k = 0; k < sizeof b; k++) raw[k] = rand8();
    // The type is drawn from 0 to 25, while every other bus byte stays random.
    b.unit_type = static_cast<uint8_t>(rand8() % 26);
    uint8_t* conf = reinterpret_cast<uint8_t*>(&cfg(1));
    // Sixty-four random bytes are scattered through unit 1's configuration at a stride of 97
    // modulo its size, so the stale configuration differs from round to round.
    for (size_t k = 0; k < 64; k++) conf[k * 97 % sizeof(UnitConfig)] = rand8();
    st(1).unit_state = rand8() % 2 ? UNIT_STATE_CHANGED : UNIT_STATE_NEW;
    st(1).name_locked = rand8() % 2;
    nrv_work.system_state.zu_zizadore = rand8() % 2;
    // These sentinels sit right after unit 1's limit tables and are checked after the call.
    shared_segment->limit_reports[1].slot_byte[0] = 0x5A;
    shared_segment->limit_requests[1].slot_byte[0] = 0x5A;
    memcpy(&before, &nrv_work, sizeof before);
    Set_Unit_Defaults(1);
    // The status and configuration of units 0 and 2 must match the snapshot byte for byte.
    ASSERT_EQ(memcmp(&before.unit_status[0], &nrv_work.unit_status[0], sizeof(UnitStatus)), 0) << round;
    ASSERT_EQ(memcmp(&before.unit_status[2], &nrv_work.unit_status[2], sizeof(UnitStatus)), 0) << round;
    ASSERT_EQ(memcmp(&before.unit_config[0], &nrv_work.unit_config[0], sizeof(UnitConfig)), 0) << round;
    ASSERT_EQ(memcmp(&before.unit_config[2], &nrv_work.unit_config[2], sizeof(UnitConfig)), 0) << round;
    ASSERT_LE(st(1).sensor_count, 60);
    ASSERT_LE(st(1).output_count, 40);
    ASSERT_LE(cfg(1).message_count, 60);
    ASSERT_EQ(shared_segment->limit_reports[1].slot_byte[0], 0x5A);
    ASSERT_EQ(shared_segment->limit_requests[1].slot_byte[0], 0x5A);
    // Unit 2's changed flag staying 0 shows that unit 1's limits did not run into the next report.
    ASSERT_EQ(shared_segment->limit_reports[2].changed[0], 0);
  }
}

}  // namespace
