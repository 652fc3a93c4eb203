// Climate units (type 4): messages, the fan output by temperature or request,
// the run-monitoring input; fan control (type 5): messages and the switching
// threshold between configuration and unit.
#include <gtest/gtest.h>

#include "tests/daemon/monitor/messages_fixture.h"

namespace {

class Climate : public MessagesFixture {
 protected:
  // A climate unit with `sensors` temperature sensors and output 0 as the unit reports it.
  void Climate_Unit(uint8_t sensors, uint8_t sensor_type = SENSOR_TYPE_TEMPERATURE) {
    Unit(UNIT_TYPE_CLIMATE, 3, sensor_type);
    status().sensor_count = sensors;
    status().output_state[0] = 5;  // off as reported
  }
  uint8_t Output_Request() { return request(SLOT_DAEMON).output_request[0]; }
  // A condition in the unit's first combination: the combinations drive output 0.
  void Driven_By_Combinations() { nrv_work.combinations[0].condition3.unit = 2; }
};

TEST_F(Climate, WithoutATemperatureSensorTheFanRuns) {
  Climate_Unit(0);
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(status().output_state[0], 8);
  EXPECT_EQ(Output_Request(), OUTPUT_REQUEST_SWITCH_ON);
  EXPECT_EQ(message(2), 10);
  // Once on, it is not asked for again.
  request(SLOT_DAEMON).output_request[0] = 0;
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(Output_Request(), 0);
}

TEST_F(Climate, TheFanFollowsTheWarningLimitOfAnyTemperature) {
  Climate_Unit(2);
  // sensor states of the two sensors -> output state, request, message 2
  struct Case {
    uint8_t state0, state1;
    uint8_t output, request, shown;
  } cases[] = {
      {4, 4, 7, OUTPUT_REQUEST_SWITCH_OFF, 9},
      {4, 7, 8, OUTPUT_REQUEST_SWITCH_ON, 10},
      {9, 4, 8, 0, 10},  // still on: nothing asked
      {8, 4, 7, OUTPUT_REQUEST_SWITCH_OFF, 9},
      {2, 3, 7, 0, 9},
  };
  for (const Case& c : cases) {
    request(SLOT_DAEMON).output_request[0] = 0;
    status().sensor_state[0] = c.state0;
    status().sensor_state[1] = c.state1;
    Block(Evaluate_Messages_Type4);
    EXPECT_EQ(status().output_state[0], c.output) << int(c.state0) << "," << int(c.state1);
    EXPECT_EQ(Output_Request(), c.request) << int(c.state0) << "," << int(c.state1);
    EXPECT_EQ(message(2), c.shown);
  }
}

TEST_F(Climate, RequestsOverrideTheTemperatureForOneBlock) {
  Climate_Unit(1);
  status().sensor_state[0] = SENSOR_STATE_WARNING;
  request(3).unit_request = 5;  // off, although warm
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(status().door_state[2], 5);
  EXPECT_EQ(status().output_state[0], 7);
  EXPECT_EQ(request(3).unit_request, 0);
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(status().door_state[2], 0);
  EXPECT_EQ(status().output_state[0], 8);
  status().sensor_state[0] = SENSOR_STATE_OK;
  request(4).unit_request = 6;  // on, although cool
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(status().output_state[0], 8);
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(status().output_state[0], 7);
}

TEST_F(Climate, CombinationsLeaveTheOutputToRequests) {
  Climate_Unit(1);
  Driven_By_Combinations();
  status().sensor_state[0] = SENSOR_STATE_HIGH;
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(status().output_state[0], 5);
  EXPECT_EQ(Output_Request(), 0);
  request(0).unit_request = 6;
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(status().output_state[0], 8);
  EXPECT_EQ(Output_Request(), OUTPUT_REQUEST_SWITCH_ON);
  request(SLOT_DAEMON).output_request[0] = 0;
  status().output_state[0] = 6;  // the unit reported it on
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(Output_Request(), 0);
  request(8).unit_request = 5;
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(status().output_state[0], 7);
  EXPECT_EQ(Output_Request(), OUTPUT_REQUEST_SWITCH_OFF);
}

TEST_F(Climate, SensorMessagesByType) {
  struct Case {
    uint8_t sensor_type, sensor_state, message;
  } cases[] = {
      {10, 2, 3}, {10, 3, 2}, {10, 4, 4}, {10, 7, 4}, {10, 8, 7}, {10, 9, 8}, {10, 5, 1}, {10, 6, 1},
      {4, 2, 3},  {4, 3, 2},  {4, 4, 4},  {4, 5, 5},  {13, 6, 5}, {37, 7, 1}, {4, 9, 1},
      {1, 5, 1},  {99, 5, 1}, {99, 4, 1},
      // Humidity, as an analog input in % or as humidity: against its limits.
      {12, 4, 4}, {12, 7, 6}, {12, 8, 7}, {12, 9, 8}, {12, 1, 1}, {11, 2, 3}, {11, 3, 2}, {11, 5, 5}, {11, 9, 8},
  };
  for (const Case& c : cases) {
    SetUp();
    Climate_Unit(1, c.sensor_type);
    strcpy(config().short_text_b[0], "x");
    status().sensor_state[0] = c.sensor_state;
    Block(Evaluate_Messages_Type4);
    EXPECT_EQ(message(0), c.message) << int(c.sensor_type) << "/" << int(c.sensor_state);
    EXPECT_EQ(config().short_text_b[0][0] == 0, c.sensor_type == 1);
  }
}

TEST_F(Climate, DigitalAlarmsWaitForTheDelayButNotForSchedules) {
  Climate_Unit(1, 6);
  config().delay[0] = 2;
  config().schedule_mask[0] = 1;
  Schedule(0, 21);
  status().sensor_state[0] = SENSOR_STATE_ALARM;
  Block(Evaluate_Messages_Type4);
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(message(0), MSG_STATUS_OFF);
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(message(0), MSG_STATUS_ALARM);
}

TEST_F(Climate, RunInputAlarmsOnlyAfterTheOutputRanForItsDelay) {
  Climate_Unit(1, SENSOR_TYPE_DELAYED);
  config().delay[0] = 10;
  status().sensor_state[0] = SENSOR_STATE_ALARM;
  status().output_value[0] = 0;
  for (int block = 0; block < 3; block++) {
    Block(Evaluate_Messages_Type4);
    EXPECT_EQ(message(0), MSG_STATUS_OK);
  }
  status().output_value[0] = 1;
  for (int block = 1; block <= 10; block++) {
    Block(Evaluate_Messages_Type4);
    EXPECT_EQ(message(0), MSG_STATUS_OK) << block;
  }
  Block(Evaluate_Messages_Type4);  // the 11th block with the output on
  EXPECT_EQ(message(0), MSG_STATUS_ALARM);
  EXPECT_EQ(output_run_elapsed[0], 1);
  // Output off again: the input is ok, unless latched.
  status().output_value[0] = 0;
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(message(0), MSG_STATUS_OK);
  EXPECT_EQ(output_run_elapsed[0], 0);
}

TEST_F(Climate, RunInputAlarmIsHeldByALatch) {
  Climate_Unit(1, SENSOR_TYPE_DELAYED);
  config().latch_flag[0] = 1;
  status().output_value[0] = 1;
  status().sensor_state[0] = SENSOR_STATE_ALARM;
  Block(Evaluate_Messages_Type4);
  Block(Evaluate_Messages_Type4);
  ASSERT_EQ(message(0), MSG_STATUS_ALARM);
  status().output_value[0] = 0;
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(message(0), MSG_STATUS_ALARM);
  status().clear_request = 1;
  Block(Evaluate_Messages_Type4);
  EXPECT_EQ(message(0), MSG_STATUS_OK);
}

// ---- fan control ------------------------------------------------------------

class FanControl : public MessagesFixture {
 protected:
  void Fan_Unit(int32_t threshold) {
    Unit(UNIT_TYPE_FAN_CONTROL, 3);
    status().sensor_count = 1;
    config().warning_limit[0] = threshold;
    status().output_value[0] = threshold;
  }
  SetRequest& own() { return request(SLOT_DAEMON); }
};

TEST_F(FanControl, TheThresholdIsClampedAndSentInTheFirstBlock) {
  const int32_t cases[][2] = {{200, 160}, {60, 80}, {120, 120}, {-5, 80}, {160, 160}, {80, 80}};
  for (const auto& c : cases) {
    SetUp();
    Fan_Unit(c[0]);
    Block(Evaluate_Messages_Type5);
    EXPECT_EQ(own().output_request[0], OUTPUT_REQUEST_VALUE) << c[0];
    EXPECT_EQ(own().values[0], c[1]) << c[0];
    EXPECT_EQ(config().changed, 0);
    EXPECT_EQ(Save_Changed, 0);
    // Sent once.
    own().output_request[0] = 0;
    Block(Evaluate_Messages_Type5);
    EXPECT_EQ(own().output_request[0], 0);
  }
}

TEST_F(FanControl, AnEditIsSentOnlyOnceTheConfigurationIsTaken) {
  Fan_Unit(100);
  Block(Evaluate_Messages_Type5);
  own().output_request[0] = 0;
  config().warning_limit[0] = 140;
  config().changed = 1;
  Block(Evaluate_Messages_Type5);
  EXPECT_EQ(own().output_request[0], 0);
  config().changed = 0;
  Block(Evaluate_Messages_Type5);
  EXPECT_EQ(own().output_request[0], OUTPUT_REQUEST_VALUE);
  EXPECT_EQ(own().values[0], 140);
  EXPECT_EQ(last_unit_threshold[0], 140);
}

TEST_F(FanControl, AThresholdChangedAtTheUnitIsTakenAndSaved) {
  Fan_Unit(100);
  Block(Evaluate_Messages_Type5);
  own().output_request[0] = 0;
  status().output_value[0] = 100;  // the unit took it
  Block(Evaluate_Messages_Type5);
  status().output_value[0] = 132;
  status().output_hold[0] = 4;  // the processor saw the unit's own value
  Block(Evaluate_Messages_Type5);
  EXPECT_EQ(config().warning_limit[0], 132);
  EXPECT_EQ(config().changed, 1);
  EXPECT_EQ(Save_Changed, 1);
  EXPECT_EQ(status().output_hold[0], 0);
  EXPECT_EQ(last_unit_threshold[0], 132);
  config().changed = 0;
  Block(Evaluate_Messages_Type5);
  EXPECT_EQ(own().output_request[0], 0);  // nothing to send back
}

TEST_F(FanControl, AUsersEditIsNotUndoneByTheUnitsOldValue) {
  Fan_Unit(100);
  Block(Evaluate_Messages_Type5);
  own().output_request[0] = 0;
  config().warning_limit[0] = 140;
  config().changed = 1;
  status().output_hold[0] = 4;  // the processor saw 140 against the unit's 100
  Block(Evaluate_Messages_Type5);
  EXPECT_EQ(config().warning_limit[0], 140);
  EXPECT_EQ(status().output_hold[0], 0);
  config().changed = 0;
  status().output_hold[0] = 4;
  Block(Evaluate_Messages_Type5);
  EXPECT_EQ(config().warning_limit[0], 140);
  EXPECT_EQ(own().output_request[0], OUTPUT_REQUEST_VALUE);
  EXPECT_EQ(own().values[0], 140);
}

// A threshold sent to the unit is reported as the old one until the unit
// has taken it: those reports are no change made at the unit, and the
// user's edit answered "Saved." stays. A unit that never takes it has its
// own value taken once its time is up.
TEST_F(FanControl, TheOldThresholdWhileTheNewOneIsOnItsWayIsNoChange) {
  Fan_Unit(100);
  Block(Evaluate_Messages_Type5);
  status().output_value[0] = 100;
  Block(Evaluate_Messages_Type5);
  config().warning_limit[0] = 140;  // a user's edit, saved
  Block(Evaluate_Messages_Type5);
  EXPECT_EQ(own().values[0], 140);
  own().output_request[0] = 0;  // taken by the transfer
  for (int block = 0; block < 29; block++) {
    status().output_hold[0] = 4;  // the unit still reports 100
    Block(Evaluate_Messages_Type5);
    ASSERT_EQ(config().warning_limit[0], 140) << "block " << block;
  }
  status().output_value[0] = 140;  // taken
  Block(Evaluate_Messages_Type5);
  status().output_value[0] = 132;  // changed at the unit
  status().output_hold[0] = 4;
  Block(Evaluate_Messages_Type5);
  EXPECT_EQ(config().warning_limit[0], 132);
  // Sent 120, which this unit never takes: its 132 is taken in the end.
  config().warning_limit[0] = 120;
  config().changed = 0;
  Block(Evaluate_Messages_Type5);
  EXPECT_EQ(own().values[0], 120);
  own().output_request[0] = 0;
  for (int block = 0; block < 31; block++) {
    status().output_hold[0] = 4;
    Block(Evaluate_Messages_Type5);
  }
  EXPECT_EQ(config().warning_limit[0], 132);
}

// The unit's old threshold is no change made at the unit, however long,
// while the new one waits for the transfer (the unit not ready) or is owed
// by it (sent, not yet taken): the edit answered "Saved." stays. Once the
// change is given up, the unit's value is taken.
TEST_F(FanControl, TheOldThresholdWhileTheNewOneWaitsOrIsOwedIsNoChange) {
  for (bool owed : {false, true}) {
    SetUp();
    Fan_Unit(100);
    Block(Evaluate_Messages_Type5);
    own().output_request[0] = 0;
    config().warning_limit[0] = 140;
    Block(Evaluate_Messages_Type5);
    ASSERT_EQ(own().output_request[0], OUTPUT_REQUEST_VALUE);
    if (owed) {
      own().output_request[0] = 0;
      Owe_Output(0, 0, OUTPUT_REQUEST_VALUE, 140);
    }
    for (int block = 0; block < 60; block++) {
      status().output_value[0] = 100;
      status().output_hold[0] = 4;
      Block(Evaluate_Messages_Type5);
      ASSERT_EQ(config().warning_limit[0], 140) << (owed ? "owed" : "waiting") << ", block " << block;
    }
    own().output_request[0] = 0;
    Forget_Sent_Changes(0);  // given up
    status().output_hold[0] = 4;
    Block(Evaluate_Messages_Type5);
    EXPECT_EQ(config().warning_limit[0], 100) << (owed ? "owed" : "waiting");
  }
}

TEST_F(FanControl, AtStartTheConfigurationWinsOverTheUnit) {
  Fan_Unit(100);
  status().output_value[0] = 120;
  status().output_hold[0] = 4;
  Block(Evaluate_Messages_Type5);
  EXPECT_EQ(config().warning_limit[0], 100);
  EXPECT_EQ(config().changed, 0);
  EXPECT_EQ(own().values[0], 100);
  EXPECT_EQ(own().output_request[0], OUTPUT_REQUEST_VALUE);
}

TEST_F(FanControl, AThresholdAskedForByTheAgentIsTakenAndLeftForTheTransfer) {
  Fan_Unit(100);
  Block(Evaluate_Messages_Type5);
  own().output_request[0] = 0;
  request(SLOT_SNMP).values[0] = 150;
  request(SLOT_SNMP).output_request[0] = OUTPUT_REQUEST_VALUE;
  Block(Evaluate_Messages_Type5);
  EXPECT_EQ(config().warning_limit[0], 150);
  EXPECT_EQ(config().changed, 1);
  EXPECT_EQ(request(SLOT_SNMP).output_request[0], OUTPUT_REQUEST_VALUE);
  EXPECT_EQ(own().output_request[0], 0);
}

TEST_F(FanControl, SensorMessagesByType) {
  struct Case {
    uint8_t sensor_type, sensor_state, message;
  } cases[] = {
      {10, 1, 1}, {10, 2, 3}, {10, 3, 2}, {10, 4, 4}, {10, 7, 4}, {10, 8, 7}, {10, 9, 8}, {10, 5, 9}, {10, 6, 9},
      {21, 1, 1}, {21, 2, 3}, {21, 4, 4}, {22, 5, 5}, {22, 6, 5}, {22, 7, 5}, {22, 8, 9}, {22, 9, 9},
  };
  for (const Case& c : cases) {
    SetUp();
    Fan_Unit(100);
    config().sensor_type[0] = c.sensor_type;
    message(0) = 9;
    strcpy(config().short_text_a[0], "x");
    status().sensor_state[0] = c.sensor_state;
    Block(Evaluate_Messages_Type5);
    EXPECT_EQ(message(0), c.message) << int(c.sensor_type) << "/" << int(c.sensor_state);
    // Only a sensor other than the temperature loses its texts when off.
    EXPECT_EQ(config().short_text_a[0][0] == 0, c.sensor_type != 10 && c.sensor_state == 1);
  }
}

}  // namespace
