// Acquisition: the per-kind frame (count limits, identity, values, sensor
// states, outputs), scaling and clamping, resets and new-sensor defaults.
#include "daemon/monitor/acquisition.h"

#include <string>

#include "common/unit_type.h"
#include "daemon/monitor/messages.h"
#include "tests/daemon/monitor/acquisition_fixture.h"

namespace {

// Every case works on the fixture's in-memory segment and working copy. Fetch runs one
// Process_Unit_Data and returns what it printed, which the count-limit case compares with the
// expected console texts.
class Acquisition : public AcquisitionTest {
 protected:
  // One fetch of a unit that already had its first one.
  std::string Fetch(int u = 0) {
    testing::internal::CaptureStdout();
    Process_Unit_Data(static_cast<uint8_t>(u));
    return testing::internal::GetCapturedStdout();
  }
  // A climate unit: temperature and door contact.
  void Climate() {
    // Sensor 1 gets bus value 1, so the door reads closed and at first only the temperature can
    // change state.
    Configure_Unit(0, UNIT_TYPE_CLIMATE, {SENSOR_TYPE_TEMPERATURE, 6}, {7});
    // The limits are in quarter degrees, the same unit that the 36-degree reading becomes (144) in
    // the climate case.
    cfg().high_limit[0] = 140;
    cfg().warning_limit[0] = 120;
    cfg().low_limit[0] = 40;
    cfg().hysteresis[0] = 5;
    bus().value[1] = 1;
  }
};

TEST_F(Acquisition, ScaleAnalogValueByKindAndRange) {
  struct Case {
    uint8_t type;
    int32_t low, high, raw, scaled;
  } cases[] = {
      {SENSOR_TYPE_ANALOG, 0, 100, 42, 42},
      {SENSOR_TYPE_ANALOG, -50, 50, 42, -8},
      {SENSOR_TYPE_ANALOG, 100, 0, 25, 75},          // a falling range
      {SENSOR_TYPE_WL_ANALOG, 0, 1000, 55, 550},
      {SENSOR_TYPE_ANALOG, 0, 0, 42, 42},            // no range: raw
      {SENSOR_TYPE_TEMPERATURE, 0, 1000, 42, 42},    // not an analog kind
      {SENSOR_TYPE_ANALOG, 0, 2000000000, 100, 2000000000},  // 64-bit intermediate
      {SENSOR_TYPE_ANALOG, 0, 2000000000, 1000, INT32_MAX},  // held at the int32 end
  };
  // The raw value works as a percentage of the range. With -50..50 and raw 42, 42 % of 100 is 42,
  // and adding -50 gives -8. With 100..0 and raw 25 the result is 75, so a reversed range counts
  // down. 100 % of 2000000000 needs a 64-bit product, and 1000 % overflows int32 and is held at
  // INT32_MAX.
  for (const Case& c : cases) {
    cfg().sensor_type[3] = c.type;
    cfg().scale_low[3] = c.low;
    cfg().scale_high[3] = c.high;
    // The range is read from unit 0's configuration at sensor slot 3, which each case rewrites.
    EXPECT_EQ(Scale_Analog_Value(c.raw, 0, 3), c.scaled) << "type " << int(c.type) << " raw " << c.raw;
  }
}

TEST_F(Acquisition, OffsetAndClampByKind) {
  struct Case {
    uint8_t type;
    int32_t offset, value, result;
  } cases[] = {
      {SENSOR_TYPE_TEMPERATURE, 8, 100, 108},     {SENSOR_TYPE_TEMPERATURE, 20, 390, 400},
      {SENSOR_TYPE_TEMPERATURE, -40, -100, -120}, {SENSOR_TYPE_WL_TEMPERATURE_D, 0, 1000, 400},
      {SENSOR_TYPE_WL_TEMPERATURE_E, 0, -1000, -120}, {SENSOR_TYPE_HUMIDITY, 5, 98, 100},
      {SENSOR_TYPE_WL_HUMIDITY, -5, 2, 0},        {SENSOR_TYPE_VOLTAGE, 10, 250, 255},
      {SENSOR_TYPE_VOLTAGE, -10, 5, 0},           {SENSOR_TYPE_ANALOG, 5, 98, 100},   // range 20..100
      {SENSOR_TYPE_ANALOG, -50, 30, 20},          {SENSOR_TYPE_PERCENT, 7, 50, 50},   // no offset
      {SENSOR_TYPE_TEMPERATURE, INT32_MAX, INT32_MAX, 400},
  };
  // The analog clamp uses the scale range as bounds in either order. 100..20 bounds to 20..100, so
  // 98 + 5 gives 100 and 30 - 50 gives 20. The other kinds clamp to fixed ranges: temperature to
  // -120..400, humidity to 0..100 and voltage to 0..255. A percent value takes no offset, and
  // INT32_MAX + INT32_MAX clamps to 400 without wrapping.
  cfg().scale_low[2] = 100;  // the analog range in reverse order
  cfg().scale_high[2] = 20;
  for (const Case& c : cases) {
    cfg().sensor_type[2] = c.type;
    cfg().offset[2] = c.offset;
    EXPECT_EQ(Offset_And_Clamp_Value(c.value, 0, 2), c.result) << "type " << int(c.type) << " value " << c.value;
  }
}

// Each kind has its own maximum. IO takes 4 sensors and 4 outputs, and one more of either is
// refused, each with its own text.
TEST_F(Acquisition, CountsOverTheKindsMaximumAreRefusedWithTheirConsoleText) {
  struct Case {
    uint8_t unit_type;
    uint8_t sensors, outputs;
    const char* text;  // null: accepted
  } cases[] = {
      {UNIT_TYPE_IO, 5, 0, "\n\rNumber of Sensors > Max"},
      {UNIT_TYPE_IO, 4, 5, "\n\rNumber of Outputs > Max"},
      {UNIT_TYPE_IO, 4, 4, nullptr},
      {UNIT_TYPE_ACCESS, 9, 0, "\n\rNumber of Sensors > Max"},
      {UNIT_TYPE_ACCESS, 8, 7, "\n\rNumber of Outputs > Max"},
      {UNIT_TYPE_CLIMATE, 3, 0, "\n\rNumber of Sensors > Max"},
      {UNIT_TYPE_CLIMATE, 2, 2, "\n\rNumber of Outputs > Max"},
      {UNIT_TYPE_FAN_CONTROL, 4, 0, "\n\rNumber of Sensors > Max"},
      {UNIT_TYPE_FAN_CONTROL, 3, 1, nullptr},
      {UNIT_TYPE_COOLING, 41, 0, "\n\rNumber of Sensors > Max"},
      {UNIT_TYPE_COOLING, 40, 21, "\n\rNumber of Outputs > Max"},
      {UNIT_TYPE_LIQUID_COOLING, 40, 41, "\n\rNumber of Outputs > Max"},
      {UNIT_TYPE_LIQUID_COOLING, 40, 40, nullptr},
      {UNIT_TYPE_QEL_8, 13, 0, "\n\rNumber of Sensors > Max"},
      {UNIT_TYPE_QEL_8, 12, 40, nullptr},
      {UNIT_TYPE_QEL_8X, 41, 0, "\n\rNumber of Sensors > Max"},
      {UNIT_TYPE_QEL_M, 0, 27, "\n\rNumber of Outputs > Max"},
      {UNIT_TYPE_QEL_32, 0, 26, nullptr},
      {UNIT_TYPE_QEL_M, 48, 26, nullptr},
      {UNIT_TYPE_QEL_23, 49, 26, "\n\rNumber of Sensors > Max"},
      {UNIT_TYPE_WIRELESS_32, 33, 0, "\n\rNumber of Sensors > Max"},
      {UNIT_TYPE_WIRELESS_16, 16, 41, "\n\rNumber of Outputs > Max"},
      {UNIT_TYPE_WIRELESS_32, 32, 0, nullptr},
  };
  for (const Case& c : cases) {
    // SetUp is called again by hand, so each case starts from a zeroed unit in the fixture's
    // static segment.
    SetUp();
    Configure_Unit(0, c.unit_type, {});
    bus().value_count = c.sensors;
    bus().output_count = c.outputs;
    // Zeroed so that a refused frame shows: the count must still be 0 afterwards.
    st().sensor_count = 0;
    const std::string out = Fetch();
    SCOPED_TRACE("unit type " + std::to_string(c.unit_type) + " sensors " + std::to_string(c.sensors) +
                 " outputs " + std::to_string(c.outputs));
    // A refused count prints its text, sets UNIT_STATE_2 and takes no sensor. An accepted one
    // prints nothing and copies the bus count.
    if (c.text) {
      EXPECT_EQ(out, c.text);
      EXPECT_EQ(st().unit_state, UNIT_STATE_2);
      EXPECT_EQ(st().sensor_count, 0);  // nothing was taken
    } else {
      EXPECT_EQ(out, "");
      EXPECT_EQ(st().unit_state, UNIT_STATE_OK);
      EXPECT_EQ(st().sensor_count, c.sensors);
    }
  }
}

// Bit 0 of first_fetch_mask belongs to unit 0. The first fetch clears it (0x0F to 0x0E) along with
// first_fetch[0], and it takes the raw values and the output types.
TEST_F(Acquisition, FirstFetchTakesRawValuesAndOutputTypes) {
  Configure_Unit(0, UNIT_TYPE_ACCESS, {4, SENSOR_TYPE_NONE}, {4, 1, 9, 10});
  first_fetch[0] = 1;
  first_fetch_mask = 0x0F;
  bus().value[0] = 17;
  // The lock outputs end with flags 2 and 3, equal to these door states of door 1 and door 2.
  st().door_state[0] = 2;
  st().door_state[1] = 3;
  // Set nonzero to show that a SENSOR_TYPE_NONE slot is forced to OFF.
  st().sensor_state[1] = 4;
  Fetch();
  EXPECT_EQ(first_fetch[0], 0);
  EXPECT_EQ(first_fetch_mask, 0x0E);
  EXPECT_EQ(st().sensor_count, 2);
  EXPECT_EQ(st().sensor_value[0], 17);
  EXPECT_EQ(st().sensor_state[1], SENSOR_STATE_OFF);
  EXPECT_EQ(st().output_count, 4);
  EXPECT_EQ(st().output_type[2], 9);
  EXPECT_EQ(st().output_flag[0], 2);  // lock output of door 1
  EXPECT_EQ(st().output_flag[2], 0);  // not a lock output
  EXPECT_EQ(st().output_flag[3], 3);  // lock output of door 2
}

// 36 degrees on the bus becomes 144 in the status, four times the value. States stay OK until
// THRESHOLD_GRACE_MS has passed from SetUp's clock of 1000, so the first fetch cannot raise HIGH.
TEST_F(Acquisition, ClimateUnitValuesInQuarterDegreesAndStatesAfterTheGrace) {
  Climate();
  bus().value[0] = 36;  // degrees
  Fetch();
  EXPECT_EQ(st().sensor_value[0], 144);
  EXPECT_EQ(st().sensor_state[0], SENSOR_STATE_OK);  // grace
  EXPECT_EQ(st().sensor_state[1], SENSOR_STATE_OK);
  EXPECT_STREQ(st().name, "Rack 7");
  now += THRESHOLD_GRACE_MS + 1;
  Fetch();
  EXPECT_EQ(st().sensor_state[0], SENSOR_STATE_HIGH);
  bus().value[0] = 34;  // 136: inside the hysteresis of 140
  Fetch();
  EXPECT_EQ(st().sensor_state[0], SENSOR_STATE_HIGH);
  bus().value[0] = 33;  // 132: below 133
  Fetch();
  EXPECT_EQ(st().sensor_state[0], SENSOR_STATE_WARNING);
  bus().value[1] = 0;   // door open
  Fetch();
  EXPECT_EQ(st().sensor_state[1], SENSOR_STATE_ALARM);
}

// Bus value 1 gives output state 6 and 0 gives 5; a state of 7 is left alone while the value stays
// 0.
TEST_F(Acquisition, ClimateOutputSwitchesItsState) {
  Climate();
  bus().output_value[0] = 1;
  Fetch();
  EXPECT_EQ(st().output_state[0], 6);
  bus().output_value[0] = 0;
  Fetch();
  EXPECT_EQ(st().output_state[0], 5);
  st().output_state[0] = 7;  // set by the message evaluation: kept while off
  Fetch();
  EXPECT_EQ(st().output_state[0], 7);
}

TEST_F(Acquisition, UnitStateFromTheBus) {
  Climate();
  struct Case {
    uint8_t bus_state, before, after;
  } cases[] = {{1, 2, 1}, {2, 1, 2}, {4, 1, 1}, {4, 2, 2}, {5, 1, 8}, {9, 1, 9}};
  for (const Case& c : cases) {
    bus().unit_state = c.bus_state;
    st().unit_state = c.before;
    Take_Unit_State(0);
    EXPECT_EQ(st().unit_state, c.after) << "bus state " << int(c.bus_state);
  }
}

// name_locked stops the bus name "Rack 7" from replacing the one already set.
TEST_F(Acquisition, LockedNameIsKept) {
  Climate();
  memcpy(st().name, "Mine", 5);
  st().name_locked = 1;
  Fetch();
  EXPECT_STREQ(st().name, "Mine");
}

TEST_F(Acquisition, BusNameWithoutItsNulStaysInsideTheField) {
  Climate();
  // A bus name of only 'A's with no NUL is cut, so the copy holds 10 characters and its
  // terminator.
  memset(bus().name, 'A', sizeof bus().name);
  Fetch();
  EXPECT_EQ(strlen(st().name), 10u);
}

// A mismatch stops the frame before the values: the unit is marked changed and the 36 stays
// untaken.
TEST_F(Acquisition, TypeMismatchMarksTheUnitChangedAndTakesNothing) {
  Climate();
  bus().unit_type = UNIT_TYPE_IO;
  bus().value[0] = 36;
  Fetch();
  EXPECT_EQ(st().unit_state, UNIT_STATE_CHANGED);
  EXPECT_EQ(st().sensor_value[0], 0);
}

TEST_F(Acquisition, SerialMismatchMarksChangedAndTakesTheBusName) {
  Climate();
  bus().serial = 4712;
  bus().value[0] = 36;
  Fetch();
  EXPECT_EQ(st().unit_state, UNIT_STATE_CHANGED);
  EXPECT_STREQ(st().name, "Rack 7");
  EXPECT_EQ(st().sensor_value[0], 0);
}

// The power unit's configured module mask 3 against the bus's 1 marks it new. The IO case below,
// after a fresh SetUp, shows the same mismatch ignored.
TEST_F(Acquisition, ModuleMaskChangeMarksThePowerUnitNew) {
  Configure_Unit(0, UNIT_TYPE_QEL_8, {SENSOR_TYPE_CURRENT});
  cfg().module_mask = 3;
  bus().module_mask = 1;
  Fetch();
  EXPECT_EQ(st().unit_state, UNIT_STATE_NEW);
  // The I/O unit has no module check.
  SetUp();
  Configure_Unit(0, UNIT_TYPE_IO, {4});
  bus().module_mask = 1;
  Fetch();
  EXPECT_EQ(st().unit_state, UNIT_STATE_OK);
}

TEST_F(Acquisition, UnknownKindsAreReset) {
  // Configure_Unit runs again on each pass, because Fetch resets the configuration of every one of
  // these types to no unit, zero serial and ABSENT.
  for (uint8_t type : {0, 1, 14, 16, 24, 255}) {
    Configure_Unit(0, type, {10});
    cfg().serial = 99;
    Fetch();
    EXPECT_EQ(cfg().serial, 0u) << "type " << int(type);
    EXPECT_EQ(cfg().unit_type, UNIT_TYPE_NONE);
    EXPECT_EQ(st().unit_state, UNIT_STATE_ABSENT);
  }
}

TEST_F(Acquisition, SensorStatesByKindRules) {
  struct Case {
    uint8_t unit_type, sensor_type;
    int32_t value;
    uint8_t state;
  } cases[] = {
      {UNIT_TYPE_IO, 35, 1, SENSOR_STATE_OK},       {UNIT_TYPE_IO, 23, 1, SENSOR_STATE_ALARM},
      {UNIT_TYPE_IO, 99, 1, SENSOR_STATE_OFF},      {UNIT_TYPE_FAN_CONTROL, 21, 9, SENSOR_STATE_OK},
      {UNIT_TYPE_FAN_CONTROL, 22, 0x0100, SENSOR_STATE_OK},
      {UNIT_TYPE_FAN_CONTROL, 22, 0x0101, SENSOR_STATE_ALARM},
      {UNIT_TYPE_FAN_CONTROL, 22, 0x0001, SENSOR_STATE_OFF},
      {UNIT_TYPE_COOLING, 24, 1, SENSOR_STATE_WARNING}, {UNIT_TYPE_COOLING, 24, 0, SENSOR_STATE_OK},
      {UNIT_TYPE_COOLING, 25, 3, SENSOR_STATE_ALARM},   {UNIT_TYPE_COOLING, 26, 3, SENSOR_STATE_OK},
      {UNIT_TYPE_LIQUID_COOLING, 28, 1, SENSOR_STATE_ALARM},
      {UNIT_TYPE_LIQUID_COOLING, 29, 1, SENSOR_STATE_WARNING},
      {UNIT_TYPE_LIQUID_COOLING, 71, 1, SENSOR_STATE_OK},
      {UNIT_TYPE_LIQUID_COOLING, 72, 1, SENSOR_STATE_OFF},
      {UNIT_TYPE_QEL_8, 32, 0, SENSOR_STATE_OK},    {UNIT_TYPE_QEL_8, 31, 3, SENSOR_STATE_HIGH},
      {UNIT_TYPE_QEL_8, 31, 2, SENSOR_STATE_LOW},   {UNIT_TYPE_QEL_8, 31, 4, SENSOR_STATE_ALARM},
      {UNIT_TYPE_QEL_8, 31, 0, SENSOR_STATE_OK},    {UNIT_TYPE_QEL_M, 40, 3, SENSOR_STATE_HIGH},
      {UNIT_TYPE_QEL_M, SENSOR_TYPE_NONE, 3, SENSOR_STATE_OFF},
      // A climate unit's humidity is measured (the grace still reads ok).
      {UNIT_TYPE_CLIMATE, 12, 40, SENSOR_STATE_OK}, {UNIT_TYPE_CLIMATE, 11, 40, SENSOR_STATE_OK},
      {UNIT_TYPE_CLIMATE, 18, 40, SENSOR_STATE_OFF},
  };
  // Each row gets a fresh SetUp. For fan-control type 22 the cases show 0x0100 as OK, 0x0101 as
  // ALARM and 0x0001 as OFF.
  for (const Case& c : cases) {
    SetUp();
    Configure_Unit(0, c.unit_type, {c.sensor_type});
    bus().value[0] = c.value;
    Fetch();
    EXPECT_EQ(st().sensor_state[0], c.state) << "unit type " << int(c.unit_type) << " sensor type "
                                             << int(c.sensor_type) << " value " << c.value;
  }
}

// An unknown sensor type on an access unit stays OK only when it was OK before. Any other state
// becomes OFF.
TEST_F(Acquisition, AccessUnitLeavesUnknownSensorsOkOnlyWhenTheyWereOk) {
  Configure_Unit(0, UNIT_TYPE_ACCESS, {99, 98});
  st().sensor_state[0] = SENSOR_STATE_OK;
  st().sensor_state[1] = SENSOR_STATE_ALARM;
  Fetch();
  EXPECT_EQ(st().sensor_state[0], SENSOR_STATE_OK);
  EXPECT_EQ(st().sensor_state[1], SENSOR_STATE_OFF);
}

TEST_F(Acquisition, ModuleStateAlsoGoesToItsCurrentSensorButNeverBeforeSlotZero) {
  Configure_Unit(0, UNIT_TYPE_QEL_8, {SENSOR_TYPE_CURRENT_STATE, SENSOR_TYPE_CURRENT, SENSOR_TYPE_CURRENT_STATE});
  // Current-state slots 0 and 2 report 3 (HIGH) and 2 (LOW). Slot 2's state also goes to slot 1,
  // the current sensor before it. Slot 0 has no slot before it, and the count stays 3.
  bus().value[0] = 3;
  bus().value[2] = 2;
  Fetch();
  EXPECT_EQ(st().sensor_count, 3);  // slot 0 has nothing before it
  EXPECT_EQ(st().sensor_state[0], SENSOR_STATE_HIGH);
  EXPECT_EQ(st().sensor_state[1], SENSOR_STATE_LOW);
  EXPECT_EQ(st().sensor_state[2], SENSOR_STATE_LOW);
  // The module serial of slot 1 is zero here, shown in six digits.
  EXPECT_STREQ(st().sensor_text[1], "P1:000000");
}

TEST_F(Acquisition, ModuleTextsShowTheModuleSerial) {
  Configure_Unit(0, UNIT_TYPE_QEL_4, {SENSOR_TYPE_CURRENT, SENSOR_TYPE_NONE});
  // slot_id 4711 shows as "P1:004711". The SENSOR_TYPE_NONE slot reads "not avail.".
  seg().unit_values[0].slot_id[0] = 4711;
  Fetch();
  EXPECT_STREQ(st().sensor_text[0], "P1:004711");
  EXPECT_STREQ(st().sensor_text[1], "not avail.");
}

TEST_F(Acquisition, ModuleOutputChangeForcesTheGroupMessageAndReloadsThePages) {
  Configure_Unit(0, UNIT_TYPE_QEL_8, {SENSOR_TYPE_CURRENT}, {18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18});
  bus().output_value[11] = 1;
  // A change shows only on the second fetch. message_force 4 and byte 4 of set-request pages 5 and
  // 7 are then set, while page 3 and message 1 are left as they were.
  Fetch();  // the first values are only remembered
  EXPECT_EQ(st().message_force[4], 0);
  bus().output_value[11] = 0;
  Fetch();
  EXPECT_EQ(st().message_force[4], 1);  // group 1: message 3 * 1 + 1
  EXPECT_EQ(st().message_force[1], 0);
  EXPECT_EQ(seg().set_requests[0][5].page_bytes[4], 1);
  EXPECT_EQ(seg().set_requests[0][7].page_bytes[4], 1);
  EXPECT_EQ(seg().set_requests[0][3].page_bytes[4], 0);
}

TEST_F(Acquisition, OutputsOfAGroupInTransferKeepTheirValue) {
  Configure_Unit(0, UNIT_TYPE_QEL_8, {SENSOR_TYPE_CURRENT}, {18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18});
  st().output_value[2] = 1;
  st().output_value[11] = 1;
  // Holds group 1 of unit 0 back, so output 11 keeps its 1 while output 2 in group 0 takes the
  // bus's 0.
  group_transfer_flag[0][1] = 1;
  Fetch();
  EXPECT_EQ(st().output_value[2], 0);   // group 0 taken
  EXPECT_EQ(st().output_value[11], 1);  // group 1 waits for its transfer
  // A nonzero output_hold keeps output 2 at 0, even though the bus now reports 1.
  st().output_hold[2] = 3;
  bus().output_value[2] = 1;
  Fetch();
  EXPECT_EQ(st().output_value[2], 0);   // held for the set-request transfer
}

TEST_F(Acquisition, SwitchedPowerOutputsRaiseTheirGroupFlag) {
  // Output 3 is on, so it gets state 6 and flag 1, and its group is marked switched. Output 0 is
  // off and gets 5, and the type-19 output gets 4.
  Configure_Unit(0, UNIT_TYPE_QEL_4, {SENSOR_TYPE_CURRENT}, {18, 18, 18, 18, 19});
  bus().output_value[3] = 1;
  Fetch();
  EXPECT_EQ(st().output_state[3], 6);
  EXPECT_EQ(st().output_flag[3], 1);
  EXPECT_EQ(st().output_state[0], 5);
  EXPECT_EQ(st().output_state[4], 4);
  EXPECT_EQ(output_group_switched[0][1], 1);  // groups of three on type 8
  EXPECT_EQ(output_group_switched[0][0], 0);
}

TEST_F(Acquisition, SensorValuesTakenPerKind) {
  // Take_Sensor_Values alone, without the frame checks. Analog 50 % of 0..200 gives 100, type 48
  // turns 25 into 100 quarter degrees, and voltage 300 clamps to 255. Slot bytes a and b of slot 2
  // go to sensor_bus_state and sensor_bus_flag.
  Configure_Unit(0, UNIT_TYPE_IO, {SENSOR_TYPE_ANALOG, 48, SENSOR_TYPE_VOLTAGE}, {14, 23, 24, 5});
  cfg().scale_low[0] = 0;
  cfg().scale_high[0] = 200;
  bus().value[0] = 50;
  bus().value[1] = 25;
  bus().value[2] = 300;
  bus().slot_byte_a[2] = 7;
  bus().slot_byte_b[2] = 8;
  bus().output_value[0] = 20;
  bus().output_value[1] = 1;
  bus().output_value[2] = 0;
  bus().output_value[3] = 33;
  Take_Sensor_Values(0);
  EXPECT_EQ(st().sensor_value[0], 100);  // 50 % of 0..200
  EXPECT_EQ(st().sensor_value[1], 100);  // quarter degrees
  EXPECT_EQ(st().sensor_value[2], 255);  // voltage clamp
  EXPECT_EQ(st().sensor_bus_state[2], 7);
  EXPECT_EQ(st().sensor_bus_flag[2], 8);
  EXPECT_EQ(st().output_value[0], 80);
  EXPECT_EQ(st().output_value[1], 0);    // relay outputs report inverted
  EXPECT_EQ(st().output_value[2], 1);
  EXPECT_EQ(st().output_value[3], 33);
}

TEST_F(Acquisition, CoolingUnitKeepsItsValuesWhileASendIsPending) {
  Configure_Unit(0, UNIT_TYPE_COOLING, {SENSOR_TYPE_TEMPERATURE});
  bus().value[0] = 20;
  // While a send job is pending, the cooling unit's values stay at 0. JOB_SEND_S does not block,
  // and the 20 degrees arrive as 80.
  for (uint8_t job : {JOB_SEND_K, JOB_SEND_OUTPUTS}) {
    pending_job[0] = job;
    Fetch();
    EXPECT_EQ(st().sensor_value[0], 0) << "job " << int(job);
  }
  pending_job[0] = JOB_SEND_S;
  Fetch();
  EXPECT_EQ(st().sensor_value[0], 80);
}

TEST_F(Acquisition, FanControlAsksToSendItsWarningLimitWhenItDiffers) {
  Configure_Unit(0, UNIT_TYPE_FAN_CONTROL, {SENSOR_TYPE_TEMPERATURE}, {30});
  // The bus reports 100, equal to the warning limit, so nothing is held. With the limit at 120 the
  // two differ, and output_hold becomes 4.
  cfg().warning_limit[0] = 100;
  bus().output_value[0] = 100;
  Fetch();
  EXPECT_EQ(st().output_hold[0], 0);
  cfg().warning_limit[0] = 120;
  Fetch();
  EXPECT_EQ(st().output_hold[0], 4);
}

TEST_F(Acquisition, StripTakesTheLimitsTheUnitReportsAndItsStates) {
  Configure_Unit(0, UNIT_TYPE_QEL_8X, {SENSOR_TYPE_OUTLET, SENSOR_TYPE_OUTLET, SENSOR_TYPE_CURRENT});
  LimitSync& reports = seg().limit_reports[0];
  // Slot 1's changed flag moves the unit's three limits into low, warning and high, clears the
  // flag and sets Save_Changed. The slot bytes 4, 3 and 9 give HIGH, WARNING and OTHER.
  reports.changed[1] = 1;
  reports.limit1[1] = 2;
  reports.limit2[1] = 30;
  reports.limit3[1] = 50;
  reports.slot_byte[0] = 4;
  reports.slot_byte[1] = 3;
  reports.slot_byte[2] = 9;
  reports.module_serial[0] = 123;
  Fetch();
  EXPECT_EQ(cfg().low_limit[1], 2);
  EXPECT_EQ(cfg().warning_limit[1], 30);
  EXPECT_EQ(cfg().high_limit[1], 50);
  EXPECT_EQ(reports.changed[1], 0);
  EXPECT_EQ(Save_Changed, 1);
  EXPECT_EQ(st().sensor_state[0], SENSOR_STATE_HIGH);
  EXPECT_EQ(st().sensor_state[1], SENSOR_STATE_WARNING);
  EXPECT_EQ(st().sensor_state[2], SENSOR_STATE_OTHER);
  EXPECT_STREQ(st().sensor_text[0], "P1:000123");
  // The same report again changes nothing.
  Save_Changed = 0;
  // The same values reported again leave Save_Changed at 0, so only a real difference asks for a
  // save.
  reports.changed[1] = 1;
  Fetch();
  EXPECT_EQ(Save_Changed, 0);
}

// A report the strip sent before it took an edit holds the limits it had:
// the edit stands until the unit reports it, then the unit's own changes count.
TEST_F(Acquisition, StripReportBeforeTheUnitTookAnEditLeavesTheEdit) {
  Configure_Unit(0, UNIT_TYPE_QEL_8X, {SENSOR_TYPE_OUTLET, SENSOR_TYPE_OUTLET});
  LimitSync& reports = seg().limit_reports[0];
  LimitSync& asked = seg().limit_requests[0];
  auto report = [&](int32_t high) {
    reports.limit3[1] = high;
    reports.changed[1] = LIMITS_REPORTED;
    Fetch();
    EXPECT_EQ(reports.changed[1], 0) << "the report is taken either way";
  };
  // The report of 40 equals what was last asked for, not the page's 50, so the edit stays.
  asked.limit3[1] = 40;
  cfg().high_limit[1] = 50;  // a page's edit, not yet asked for
  report(40);
  EXPECT_EQ(cfg().high_limit[1], 50);
  // The request is still pending, so the old 40 reported again cannot override the 50.
  asked.limit3[1] = 50;
  asked.changed[1] = 1;  // asked for, "B" not yet sent
  report(40);
  EXPECT_EQ(cfg().high_limit[1], 50);
  // Once sent, a report of 50 agrees with the configuration. The 60 after it differs from what was
  // asked, so it counts as the unit's own change.
  asked.changed[1] = 0;  // sent: the unit reports what it holds now
  report(50);
  EXPECT_EQ(cfg().high_limit[1], 50);
  report(60);  // changed at the unit
  EXPECT_EQ(cfg().high_limit[1], 60);
  // A slot whose limits never go to the unit takes every report.
  cfg().sensor_type[1] = SENSOR_TYPE_SWITCH;
  cfg().high_limit[1] = 70;
  report(80);
  EXPECT_EQ(cfg().high_limit[1], 80);
}

// A limit the strip changed itself is what it holds: it goes into the
// configuration and into what is asked for together, so that no "B" takes
// it back to the unit, which may meanwhile have changed it again.
TEST_F(Acquisition, StripsOwnChangeIsNeverEchoedBack) {
  Configure_Unit(0, UNIT_TYPE_QEL_8X, {SENSOR_TYPE_OUTLET, SENSOR_TYPE_OUTLET});
  LimitSync& reports = seg().limit_reports[0];
  LimitSync& asked = seg().limit_requests[0];
  // Evaluate_Messages_Type18 runs after each report, so a "B" queued for the unit would show as
  // asked.changed set.
  cfg().high_limit[1] = asked.limit3[1] = 50;  // asked for and configured
  for (int32_t high : {60, 70}) {
    reports.limit3[1] = high;
    reports.changed[1] = LIMITS_REPORTED;
    Fetch();
    now += 1000;
    Evaluate_Messages_Type18();
    EXPECT_EQ(cfg().high_limit[1], high);
    EXPECT_EQ(asked.limit3[1], high);
    EXPECT_EQ(asked.changed[1], 0) << high << " is the unit's own: nothing goes back";
  }
}

TEST_F(Acquisition, WirelessSensorsFaultyAbsentAndPresent) {
  Configure_Unit(0, UNIT_TYPE_WIRELESS_16, {SENSOR_TYPE_WL_TEMPERATURE_D, SENSOR_TYPE_WL_TEMPERATURE_D, 103, 1});
  // The bus's faulty type on slot 0 makes that sensor FAULTY and puts the unit into UNIT_STATE_2.
  bus().sensor_type[0] = 2;  // the bus reports it faulty
  // slot_value 0 means slot 1 has not reported, so it stays OK. Slot 2 has reported, and its text
  // shows id 77 in six digits, bytes b and a in two digits and version 0x12 as V1.2.
  seg().unit_values[0].slot_value[1] = 0;
  seg().unit_values[0].slot_value[2] = 5;
  seg().unit_values[0].slot_id[2] = 77;
  seg().unit_values[0].slot_version[2] = 0x12;
  bus().value[2] = 1;
  bus().slot_byte_a[2] = 3;
  bus().slot_byte_b[2] = 4;
  Fetch();
  EXPECT_EQ(st().sensor_state[0], SENSOR_STATE_FAULTY);
  EXPECT_EQ(st().unit_state, UNIT_STATE_2);
  EXPECT_EQ(st().sensor_state[1], SENSOR_STATE_OK);   // not reported yet
  EXPECT_EQ(st().sensor_state[2], SENSOR_STATE_OK);   // digital, ok at 1
  EXPECT_EQ(st().sensor_state[3], SENSOR_STATE_OFF);
  EXPECT_STREQ(st().sensor_text[2], "W1:000077,04,03,V1.2");
  // A wireless unit in fault is still evaluated.
  bus().unit_state = UNIT_STATE_2;
  bus().value[2] = 0;
  Fetch();
  EXPECT_EQ(st().sensor_state[2], SENSOR_STATE_ALARM);
}

// A 32-sensor base reports its radio temperatures and its cooling device in
// whole degrees, humidity in percent; the status holds quarter degrees.
TEST_F(Acquisition, WirelessValuesOfTheBusImageInStatusUnits) {
  // Radio temperatures and the cooling device become quarter degrees (23 to 92, -5 to -20), and
  // humidity stays as it is. 101 degrees gives 404, which clamps to 400.
  const struct {
    uint8_t type;
    int32_t bus, status;
  } cases[] = {
      {SENSOR_TYPE_WL_COOLING_DEVICE, 23, 92}, {SENSOR_TYPE_WL_TEMPERATURE_D, 21, 84},
      {SENSOR_TYPE_WL_TEMPERATURE_E, -5, -20}, {SENSOR_TYPE_WL_HUMIDITY, 45, 45},
      {SENSOR_TYPE_WL_TEMPERATURE_D, 101, 400},  // above 100 degrees: the clamp
  };
  Configure_Unit(0, UNIT_TYPE_WIRELESS_32, {});
  uint8_t i = 0;
  for (const auto& c : cases) {
    bus().sensor_type[i] = cfg().sensor_type[i] = c.type;
    bus().value[i] = c.bus;
    // Marks each slot as reported, so its value is taken.
    seg().unit_values[0].slot_value[i] = 1;
    i++;
  }
  bus().value_count = i;
  Fetch();
  ASSERT_EQ(st().sensor_count, i);
  for (i = 0; i < sizeof cases / sizeof cases[0]; i++) EXPECT_EQ(st().sensor_value[i], cases[i].status) << int(i);
}

TEST_F(Acquisition, OtherKindsAreNotEvaluatedOutsideStateOk) {
  Climate();
  // The unit is in UNIT_STATE_2, so the door sensor is not evaluated and keeps its 0.
  bus().unit_state = UNIT_STATE_2;
  st().sensor_state[1] = 0;
  Fetch();
  EXPECT_EQ(st().sensor_state[1], 0);
}

TEST_F(Acquisition, WatchdogUpdatesTheActiveInputsOnceAllUnitsReportedAndTenSecondsPassed) {
  // The first fetch clears the mask. After 9999 ms nothing changes, and at 10000 ms the mask
  // becomes 255. Later fetches keep it at 255.
  first_fetch_mask = 0x01;
  first_fetch[0] = 1;
  Climate();
  Fetch();
  EXPECT_EQ(first_fetch_mask, 0);
  now += 9999;
  Fetch();
  EXPECT_EQ(first_fetch_mask, 0);
  now += 1;
  Fetch();
  EXPECT_EQ(first_fetch_mask, 255);
  now += 100000;
  Fetch();
  EXPECT_EQ(first_fetch_mask, 255);
}

TEST_F(Acquisition, ResetUnitForgetsStatusAndConfiguration) {
  Climate();
  Fetch();
  st().name_locked = 1;
  cfg().message_count = 3;
  // Reset_Unit clears the status and configuration together, including name_locked and
  // message_count, and leaves the unit ABSENT.
  Reset_Unit(0);
  EXPECT_EQ(st().sensor_count, 0);
  EXPECT_EQ(st().output_count, 0);
  EXPECT_EQ(st().name_locked, 0);
  EXPECT_EQ(cfg().message_count, 0);
  EXPECT_EQ(cfg().sensor_type[0], 0);
  EXPECT_EQ(cfg().unit_type, UNIT_TYPE_NONE);
  EXPECT_EQ(st().unit_state, UNIT_STATE_ABSENT);
}

TEST_F(Acquisition, NewSensorDefaultsForNewlyPresentMessages) {
  // Texts are found by number through the segment's offset table, which Put_Text fills.
  Put_Text(2010, "Temperature %d.%d");
  Put_Text(2008, "Smoke");
  Put_Text(2001, "None");
  Configure_Unit(1, UNIT_TYPE_IO, {SENSOR_TYPE_TEMPERATURE, SENSOR_TYPE_DELAYED, SENSOR_TYPE_NONE, SENSOR_TYPE_NONE},
                 {5, 5, 1, 5});
  UnitStatus& s = st(1);
  UnitConfig& c = cfg(1);
  for (int m = 0; m < 4; m++) s.message_status[m] = MSG_STATUS_NEW;
  s.message_status[1] = MSG_STATUS_NEW;
  // The temperature's delay 99 is reset to 0, and the delayed sensor gets 10. The short texts are
  // cleared.
  c.delay[0] = 99;
  memcpy(c.short_text_a[0], "abc", 4);
  memcpy(c.short_text_b[0], "def", 4);
  Set_New_Sensor_Defaults(1, 4, 0);
  // Text 2010 gets two numbers filled in, which for unit 1 message 0 gives "2.1". A slot without a
  // sensor turns OFF unless it has an output: output type 1 on slot 2 gives OFF, and type 5 on
  // slot 3 keeps it NEW.
  EXPECT_EQ(c.message_count, 4);
  EXPECT_STREQ(c.message_text[0], "Temperature 2.1");
  EXPECT_STREQ(c.message_text[1], "Smoke");
  EXPECT_EQ(c.delay[0], 0);
  EXPECT_EQ(c.delay[1], 10);
  EXPECT_EQ(c.relay_flag[0], 1);
  EXPECT_EQ(c.buzzer_flag[0], 1);
  EXPECT_EQ(c.report_flag[0][3], 1);
  EXPECT_STREQ(c.short_text_a[0], "");
  EXPECT_STREQ(c.short_text_b[0], "");
  EXPECT_EQ(s.message_status[0], MSG_STATUS_NEW);
  EXPECT_EQ(s.message_status[2], MSG_STATUS_OFF);  // no sensor, no output
  EXPECT_EQ(s.message_status[3], MSG_STATUS_NEW);  // no sensor, but an output
}

TEST_F(Acquisition, NewSensorDefaultsWithTheFlagSwitchOffSlotsWithoutSensor) {
  Configure_Unit(0, UNIT_TYPE_CLIMATE, {SENSOR_TYPE_NONE}, {7});
  st().message_status[0] = MSG_STATUS_NEW;
  // With the last argument 1, a new slot without a sensor is switched off even though it has an
  // output.
  Set_New_Sensor_Defaults(0, 3, 1);
  EXPECT_EQ(st().message_status[0], MSG_STATUS_OFF);
}

TEST_F(Acquisition, NewSensorDefaultsFromTheSensorCount) {
  Configure_Unit(0, UNIT_TYPE_QEL_4, {SENSOR_TYPE_CURRENT, SENSOR_TYPE_CURRENT_STATE});
  st().sensor_count = 2;
  for (int m = 0; m < UNIT_MESSAGES; m++) st().message_status[m] = MSG_STATUS_NEW;
  // A count of 255 takes the unit's sensor_count of 2. Messages past it become OFF, up to slot 59.
  Set_New_Sensor_Defaults(0, 255, 0);
  EXPECT_EQ(cfg().message_count, 2);
  EXPECT_EQ(st().message_status[1], MSG_STATUS_NEW);
  EXPECT_EQ(st().message_status[2], MSG_STATUS_OFF);
  EXPECT_EQ(st().message_status[59], MSG_STATUS_OFF);
}

// Only a text with a single %d gets a number. %s, %n, three %d's and a lone % stay as written, and
// names are cut to 20 characters.
TEST_F(Acquisition, MessageNamesNeverTakeConversionsTheCallerDoesNotPass) {
  struct Case {
    const char* text;
    const char* name;
  } cases[] = {
      {"Input %d", "Input 1"},
      {"%s here", "%s here"},
      {"Count %n", "Count %n"},
      {"%d %d %d", "%d %d %d"},
      {"100%", "100%"},
      {"A very long sensor name %d-%d", "A very long sensor n"},
  };
  Configure_Unit(0, UNIT_TYPE_IO, {40});
  for (const Case& c : cases) {
    // pool_end goes back to 1, so each text is written over the last one at the same offset and
    // text 2040 points at it.
    pool_end = 1;
    Put_Text(2040, c.text);
    st().message_status[0] = MSG_STATUS_NEW;
    Set_New_Sensor_Defaults(0, 1, 0);
    EXPECT_STREQ(cfg().message_text[0], c.name) << c.text;
  }
}

}  // namespace
