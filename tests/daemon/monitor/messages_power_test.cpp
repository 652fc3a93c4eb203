// Power modules (8, 9, 12, 13, 22) and power strips (18, 19, 20): messages
// without delays, the module state by its outputs, switch messages, the limit
// requests for unitbus and the ageing of the group-transfer flags.
#include <gtest/gtest.h>

#include "tests/daemon/monitor/messages_fixture.h"

namespace {

// Each test starts from the zeroed state SetUp leaves. The loops call SetUp again so that every
// case starts clean.
class Power : public MessagesFixture {
 protected:
  // The limit requests of unit 0 in the shared segment. SetUp zeroes them, so a set changed flag
  // comes only from the block under test.
  LimitSync& limits() { return shared_segment->limit_requests[0]; }
};

// A sensor type and sensor state, with the message expected after one block.
struct TypeCase {
  uint8_t sensor_type, sensor_state, message;
};

// The message is preset to 12, so an expected 12 means the evaluation left the message untouched.
TEST_F(Power, CurrentAndOutletMessagesComeAtOnce) {
  // Initial message 12 shows "left as it was".
  const TypeCase module_cases[] = {
      {30, 1, 1}, {30, 2, 3}, {30, 3, 2}, {30, 4, 4}, {30, 5, 5}, {30, 6, 12}, {30, 7, 12}, {30, 8, 7}, {30, 9, 8},
      {30, 10, 12}, {82, 4, 4}, {82, 5, 12}, {40, 4, 4}, {40, 5, 12}, {40, 1, 12},
  };
  // Strips map some states differently from modules. For example, type 30 in state 7 gives 6 on a
  // strip but leaves 12 on a module.
  const TypeCase strip_cases[] = {
      {30, 7, 6}, {30, 5, 5}, {30, 9, 8}, {82, 1, 1}, {82, 4, 4}, {82, 5, 9}, {82, 7, 6}, {82, 8, 7}, {82, 9, 8},
      {31, 4, 4}, {31, 5, 12},
  };
  for (const TypeCase& c : module_cases) {
    SetUp();
    Unit(UNIT_TYPE_QEL_8, 1, c.sensor_type);
    // A 30-block delay would hold any delayed message. The module message still changes in this
    // single block.
    config().delay[0] = 30;  // never counted
    message(0) = 12;
    status().sensor_state[0] = c.sensor_state;
    Block(Evaluate_Messages_Type8);
    EXPECT_EQ(message(0), c.message) << "module " << int(c.sensor_type) << "/" << int(c.sensor_state);
  }
  for (const TypeCase& c : strip_cases) {
    SetUp();
    Unit(UNIT_TYPE_QEL_6X, 1, c.sensor_type);
    message(0) = 12;
    status().sensor_state[0] = c.sensor_state;
    Block(Evaluate_Messages_Type18);
    EXPECT_EQ(message(0), c.message) << "strip " << int(c.sensor_type) << "/" << int(c.sensor_state);
  }
}

// Both slots share schedule mask 4 with schedule 5 active. The current alarm in slot 0 is held at
// off, while the high state in slot 1 still shows.
TEST_F(Power, AScheduleHoldsOnlyTheCurrentAlarm) {
  Unit(UNIT_TYPE_QEL_8X, 2, SENSOR_TYPE_CURRENT);
  config().schedule_mask[0] = config().schedule_mask[1] = 4;
  Schedule(5, 23);
  status().sensor_state[0] = SENSOR_STATE_ALARM;
  status().sensor_state[1] = SENSOR_STATE_HIGH;
  Block(Evaluate_Messages_Type18);
  EXPECT_EQ(message(0), MSG_STATUS_OFF);
  EXPECT_EQ(message(1), MSG_STATUS_HIGH);
}

// Only slot 6 is a current sensor, and its limits land at index 2. Of the 40 changed flags, only
// that one is set.
TEST_F(Power, LimitsGoToUnitbusWhenTheyDiffer) {
  Unit(UNIT_TYPE_QEL_8, 7, 1);
  config().sensor_type[6] = SENSOR_TYPE_CURRENT;  // module 2
  config().low_limit[6] = 10;
  config().warning_limit[6] = 70;
  config().high_limit[6] = 130;
  Block(Evaluate_Messages_Type8);
  EXPECT_EQ(limits().limit1[2], 10);
  EXPECT_EQ(limits().limit2[2], 70);
  EXPECT_EQ(limits().limit3[2], 130);
  for (int k = 0; k < 40; k++) EXPECT_EQ(limits().changed[k], k == 2 ? 1 : 0) << k;
  // Clearing the flag stands for unitbus taking the limits. Unchanged limits are not flagged
  // again, but raising the high limit to 131 flags them anew.
  limits().changed[2] = 0;  // unitbus took them
  Block(Evaluate_Messages_Type8);
  EXPECT_EQ(limits().changed[2], 0);
  config().high_limit[6] = 131;
  Block(Evaluate_Messages_Type8);
  EXPECT_EQ(limits().changed[2], 1);
  EXPECT_EQ(limits().limit3[2], 131);
}

// On a strip, slot j maps straight to limit index j, so all 40 slots are flagged with their own
// high limit.
TEST_F(Power, StripLimitsGoToTheSensorsOwnSlot) {
  Unit(UNIT_TYPE_QEL_SX, 40, SENSOR_TYPE_OUTLET);
  for (int j = 0; j < 40; j++) config().high_limit[j] = 50 + j;
  Block(Evaluate_Messages_Type18);
  for (int k = 0; k < 40; k++) {
    EXPECT_EQ(limits().changed[k], 1);
    EXPECT_EQ(limits().limit3[k], 50 + k);
  }
}

// Example: for unit type 8, outputs off, no latch, message 4 becomes 9. With a latch, a message of
// 5 stays 5. For type 9, a latch also keeps 4.
TEST_F(Power, ModuleStateShowsSwitchedOffOutputs) {
  // unit type, outputs off?, latch, message before -> message after an ok state
  struct Case {
    uint8_t unit_type;
    bool off;
    uint8_t latch, before, after;
  } cases[] = {
      {8, true, 0, 4, 9},  {8, true, 1, 4, 9},  {8, true, 1, 5, 5},  {8, true, 0, 5, 9},  {8, true, 1, 8, 8},
      {8, false, 0, 9, 4}, {8, false, 1, 5, 5}, {9, true, 0, 4, 9},  {9, true, 1, 4, 4},  {9, false, 0, 9, 4},
      {22, true, 0, 5, 9}, {13, false, 1, 1, 4},
  };
  for (const Case& c : cases) {
    SetUp();
    Unit(c.unit_type, 5, 1);
    config().sensor_type[4] = SENSOR_TYPE_CURRENT_STATE;  // module 1, slot 3m+1
    config().latch_flag[4] = c.latch;
    message(4) = c.before;
    // The state of output 3 is the one checked for the module-state sensor in slot 4. Only state 7
    // counts as off here.
    status().output_state[3] = c.off ? 7 : 6;
    output_group_switched[0][1] = c.off ? 0 : 1;
    Block(Evaluate_Messages_Type8);
    EXPECT_EQ(message(4), c.after) << int(c.unit_type) << " off " << c.off << " latch " << int(c.latch)
                                   << " before " << int(c.before);
  }
}

// States 5, 7, 8 and 9 leave the preset 12 in place while the schedule gates them. States 1, 2 and
// 3 still give their own message.
TEST_F(Power, ModuleStateAlarmsAreScheduleGated) {
  const TypeCase cases[] = {{31, 1, 1}, {31, 2, 3}, {31, 3, 2}, {31, 5, 12}, {31, 8, 12}, {31, 9, 12}, {31, 7, 12}};
  for (const TypeCase& c : cases) {
    SetUp();
    Unit(UNIT_TYPE_QEL_S, 2, 1);
    config().sensor_type[1] = c.sensor_type;
    config().schedule_mask[1] = 1;
    Schedule(0, 21);
    message(1) = 12;
    status().sensor_state[1] = c.sensor_state;
    Block(Evaluate_Messages_Type8);
    EXPECT_EQ(message(1), c.message) << int(c.sensor_state);
  }
}

// With no output before slot 0, an off output 0 still yields ok.
TEST_F(Power, ModuleStateInSlot0HasNoOutputBeforeIt) {
  Unit(UNIT_TYPE_QEL_4, 1, SENSOR_TYPE_CURRENT_STATE);
  status().output_state[0] = 7;
  Block(Evaluate_Messages_Type8);
  EXPECT_EQ(message(0), MSG_STATUS_OK);
}

// Type 32 shows position 1 as 20, and positions 0 and 2 as 21, regardless of the alarm state.
TEST_F(Power, SwitchSensorShowsItsPosition) {
  Unit(UNIT_TYPE_QEL_8X, 3, 32);
  status().sensor_value[0] = 1;
  status().sensor_value[1] = 0;
  status().sensor_value[2] = 2;
  status().sensor_state[0] = SENSOR_STATE_ALARM;
  Block(Evaluate_Messages_Type18);
  EXPECT_EQ(message(0), 20);
  EXPECT_EQ(message(1), 21);
  EXPECT_EQ(message(2), 21);
}

// The stamps are 0, 1000, 2000 and 3000.
TEST_F(Power, TransferFlagsAgeOut) {
  Unit(UNIT_TYPE_QEL_8, 1, 1);
  transfer_start_flag = 1;
  transfer_start_stamp = 0;
  for (int g = 0; g < 4; g++) {
    group_transfer_flag[0][g] = 1;
    group_transfer_stamp[0][g] = 1000 * g;
  }
  now = 9999;
  // Called directly, so now does not advance.
  Evaluate_Messages_Type8();
  EXPECT_EQ(group_transfer_flag[0][0], 1);
  // At 11000, groups 0 and 1 are aged 11000 and 10000 ms and are cleared. Group 2, at 9000 ms,
  // stays. At 9999, group 0 was kept.
  now = 11000;
  Evaluate_Messages_Type8();
  EXPECT_EQ(group_transfer_flag[0][0], 0);
  EXPECT_EQ(group_transfer_flag[0][1], 0);
  EXPECT_EQ(group_transfer_flag[0][2], 1);
  EXPECT_EQ(transfer_start_flag, 1);
  now = 120000;
  Evaluate_Messages_Type18();  // no strip here: nothing ages
  EXPECT_EQ(transfer_start_flag, 1);
  // Only after the unit type changes does the type-8 evaluation clear the start flag and group 3.
  config().unit_type = UNIT_TYPE_QEL_SB;
  Evaluate_Messages_Type8();
  EXPECT_EQ(transfer_start_flag, 0);
  EXPECT_EQ(group_transfer_flag[0][3], 0);
}

}  // namespace
