// Message states: the frame (delays in blocks, latch, clear, schedules) and
// the evaluations of every unit kind, one block per call, on the daemon's
// working copy and a private segment image.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/daemon/monitor/messages_fixture.h"

namespace {

// The fixture adds nothing to MessagesFixture; tests that loop over cases call SetUp() again at
// the top of each case so no case starts from what the previous one left.
class Messages : public MessagesFixture {};

// ---- frame -------------------------------------------------------------------

TEST_F(Messages, IoUnitTurnsEachSensorStateIntoItsMessage) {
  // Each pair is (sensor state, expected message), so {2, 3} means sensor state 2 gives message 3,
  // and {5, 5} with {6, 5} shows that two states can give one message; the output state is never
  // set here.
  const StateCase cases[] = {{2, 3}, {3, 2}, {4, 4}, {5, 5}, {6, 5}, {7, 6}, {8, 7}, {9, 8}};
  for (const StateCase& c : cases) {
    SetUp();
    Unit(UNIT_TYPE_IO, 1);
    status().sensor_state[0] = c.sensor_state;
    // One Block call is one evaluation pass, and the expectation reads the message straight after
    // it.
    Block(Evaluate_Messages_Type2);
    EXPECT_EQ(message(0), c.message_status) << "sensor state " << int(c.sensor_state);
  }
}

TEST_F(Messages, IoUnitFollowsTheOutputForOtherSensorStates) {
  // output state -> message (0: left as it was, here 4)
  const StateCase cases[] = {{1, 1}, {2, 3}, {3, 2}, {4, 4}, {5, 9}, {7, 9}, {6, 10}, {8, 10}, {0, 4}, {11, 4}};
  // Sensor states 0, 1, 10 and 200 are absent from the table above, so the output state decides;
  // 200 checks a value far outside every listed state.
  for (uint8_t sensor_state : {0, 1, 10, 200}) {
    for (const StateCase& c : cases) {
      SetUp();
      Unit(UNIT_TYPE_IO, 1);
      // Output states 0 and 11 leave the message as it was, so starting at OK, which the table
      // writes as 4, makes {0, 4} and {11, 4} read back unchanged.
      message(0) = MSG_STATUS_OK;
      status().sensor_state[0] = sensor_state;
      status().output_state[0] = c.sensor_state;
      // The text starts as "ab" so the check below can see it emptied: only output state 1 clears
      // short_text_a, and every other output state keeps "ab".
      strcpy(config().short_text_a[0], "ab");
      Block(Evaluate_Messages_Type2);
      EXPECT_EQ(message(0), c.message_status) << "output state " << int(c.sensor_state);
      EXPECT_EQ(config().short_text_a[0][0] == 0, c.sensor_state == 1);
    }
  }
}

// No SetUp() inside this loop, so the NEW case runs on what the CHANGED case left.
TEST_F(Messages, NewAndChangedUnitsKeepTheirMessagesForAnOffOutput) {
  for (uint8_t unit_state : {UNIT_STATE_CHANGED, UNIT_STATE_NEW}) {
    Unit(UNIT_TYPE_IO, 1);
    message(0) = MSG_STATUS_ALARM;
    status().unit_state = unit_state;
    status().sensor_state[0] = SENSOR_STATE_OFF;
    // An off sensor with output 1 gives message 1 by the table above; for CHANGED and NEW units
    // the alarm must stay instead.
    status().output_state[0] = 1;
    Block(Evaluate_Messages_Type2);
    EXPECT_EQ(message(0), MSG_STATUS_ALARM);
  }
}

// Traced for d = 3: after the change, blocks 0, 1 and 2 still show OK and the fourth shows HIGH;
// for d = 0 the first block after the change already shows HIGH.
TEST_F(Messages, DelayOfDSetsTheStatusInTheDthBlockAfterTheChange) {
  for (int32_t d : {0, 1, 3, 10}) {
    SetUp();
    Unit(UNIT_TYPE_IO, 1);
    config().delay[0] = d;
    // This first pass sees the sensor at its start state, so the switch to HIGH below counts as a
    // change from the next block on.
    Block(Evaluate_Messages_Type2);
    status().sensor_state[0] = SENSOR_STATE_HIGH;
    for (int block = 0; block < d; block++) {
      Block(Evaluate_Messages_Type2);
      EXPECT_EQ(message(0), MSG_STATUS_OK) << "delay " << d << " block " << block;
    }
    Block(Evaluate_Messages_Type2);
    EXPECT_EQ(message(0), MSG_STATUS_HIGH) << "delay " << d;
  }
}

// HIGH lasts three blocks, one short of the four that delay 3 needs by the test above, so when OK
// returns the HIGH never shows, however many blocks follow.
TEST_F(Messages, AStateShorterThanTheDelayNeverReachesTheMessage) {
  Unit(UNIT_TYPE_IO, 1);
  config().delay[0] = 3;
  Block(Evaluate_Messages_Type2);
  status().sensor_state[0] = SENSOR_STATE_HIGH;
  for (int block = 0; block < 3; block++) Block(Evaluate_Messages_Type2);
  status().sensor_state[0] = SENSOR_STATE_OK;
  for (int block = 0; block < 5; block++) {
    Block(Evaluate_Messages_Type2);
    EXPECT_EQ(message(0), MSG_STATUS_OK);
  }
}

TEST_F(Messages, ANegativeDelayCountsAsNone) {
  // INT32_MIN is included because its negation does not fit in int32_t; like -1 and -5 it must act
  // as no delay, showing the alarm in the first block and leaving delay_counter[0][0] at 0.
  for (int32_t d : {-1, -5, INT32_MIN}) {
    SetUp();
    Unit(UNIT_TYPE_IO, 1);
    config().delay[0] = d;
    status().sensor_state[0] = SENSOR_STATE_ALARM;
    Block(Evaluate_Messages_Type2);
    EXPECT_EQ(message(0), MSG_STATUS_ALARM) << d;
    EXPECT_EQ(delay_counter[0][0], 0);
  }
}

// With latch_flag set, the alarm outlives the sensor's return to OK for as many blocks as pass,
// and only a clear_request lets the next block take OK; the request is reset to 0 in that block.
TEST_F(Messages, ALatchedAlarmWaitsForTheClearRequest) {
  Unit(UNIT_TYPE_IO, 1);
  config().latch_flag[0] = 1;
  status().sensor_state[0] = SENSOR_STATE_ALARM;
  Block(Evaluate_Messages_Type2);
  ASSERT_EQ(message(0), MSG_STATUS_ALARM);
  status().sensor_state[0] = SENSOR_STATE_OK;
  for (int block = 0; block < 3; block++) {
    Block(Evaluate_Messages_Type2);
    EXPECT_EQ(message(0), MSG_STATUS_ALARM);
  }
  status().clear_request = 1;
  Block(Evaluate_Messages_Type2);
  EXPECT_EQ(message(0), MSG_STATUS_OK);
  EXPECT_EQ(status().clear_request, 0);
}

// No sensor state is set, so the latch has nothing to hold and the first block gives OK.
TEST_F(Messages, ALatchedMessageThatIsOffTakesOkAtOnce) {
  Unit(UNIT_TYPE_IO, 1);
  config().latch_flag[0] = 1;
  Block(Evaluate_Messages_Type2);
  EXPECT_EQ(message(0), MSG_STATUS_OK);
}

TEST_F(Messages, EveryEvaluationConsumesTheClearRequest) {
  void (*const evaluations[])() = {Evaluate_Messages_Type2, Evaluate_Messages_Type4,  Evaluate_Messages_Type5,
                                   Evaluate_Messages_Type7, Evaluate_Messages_Type8,  Evaluate_Messages_Type18,
                                   Evaluate_Messages_Type10, Evaluate_Messages_Type6, Evaluate_Messages_Type11};
  // types[i] must stay paired with evaluations[i] (Type18 with 18, Type10 with 10, and so on), and
  // the loop bound 9 is the length of both arrays.
  const uint8_t types[] = {2, 4, 5, 7, 8, 18, 10, 6, 11};
  for (int i = 0; i < 9; i++) {
    SetUp();
    Unit(types[i], 2);
    status().clear_request = 1;
    // Unit 1 keeps its request, which shows that each evaluation consumes clear_request only on
    // units of its own kind.
    status(1).clear_request = 1;  // unit 1 has no unit of the kind
    Block(evaluations[i]);
    EXPECT_EQ(status().clear_request, 0) << "type " << int(types[i]);
    EXPECT_EQ(status(1).clear_request, 1) << "type " << int(types[i]);
  }
}

// Message 0's mask bit matches the active action 21, so it stays OFF for six blocks even though
// its delay is 2; message 1's mask holds only action 22's bit, so it reaches HIGH as usual.
TEST_F(Messages, AScheduleHoldsTheChangeUntilItEnds) {
  Unit(UNIT_TYPE_IO, 2);
  config().delay[0] = 2;
  config().schedule_mask[0] = 0x01;  // action 21
  config().schedule_mask[1] = 0x02;  // action 22 only
  Schedule(3, 21);
  status().sensor_state[0] = status().sensor_state[1] = SENSOR_STATE_HIGH;
  for (int block = 0; block < 6; block++) {
    Block(Evaluate_Messages_Type2);
    EXPECT_EQ(message(0), MSG_STATUS_OFF);
  }
  // Message 1 is not in the schedule's mask: its delay ran as usual.
  EXPECT_EQ(message(1), MSG_STATUS_HIGH);
  Schedule(3, 21, 0);
  // The delay does not start over when the schedule ends: the very next block shows HIGH.
  Block(Evaluate_Messages_Type2);
  EXPECT_EQ(message(0), MSG_STATUS_HIGH);
}

// The mask bit for action a is 1 << (a - 21), so 21 → 0x01, 22 → 0x02 and 24 → 0x08; a set bit
// with state 1 holds the message (allowed 0). Mask 0x07 lacks 24's bit, states 0 and 2 never hold,
// and actions 20 and 25 fall outside the bits even with mask 0xff.
TEST_F(Messages, ScheduleGatesByActionCodeAndState) {
  struct Case {
    uint8_t action, state, mask;
    uint8_t allowed;
  } cases[] = {
      {21, 1, 0x01, 0}, {22, 1, 0x02, 0}, {24, 1, 0x08, 0}, {21, 1, 0x02, 1}, {24, 1, 0x07, 1},
      {21, 2, 0x01, 1},  // invalid times hold back nothing
      {21, 0, 0x01, 1}, {20, 1, 0xff, 1}, {25, 1, 0xff, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    // The schedule sits in slot 7 while the mask checked is unit 2, message 5: a slot number need
    // not match the unit or the message.
    Schedule(7, c.action, c.state);
    config(2).schedule_mask[5] = c.mask;
    EXPECT_EQ(Schedule_Allows_Message(2, 5), c.allowed) << int(c.action) << "/" << int(c.mask);
  }
}

TEST_F(Messages, DoorGatesMatchUnitAndDoor) {
  // Only the unit and door pair named by each action is held; the other seven cells of the 4 × 2
  // grid stay allowed for both door kinds.
  Schedule(0, 5);   // door A of unit 2, door 1
  Schedule(1, 14);  // door B of unit 3, door 0
  for (uint8_t unit = 0; unit < 4; unit++)
    for (uint8_t door = 0; door < 2; door++) {
      EXPECT_EQ(Schedule_Allows_Door_A(unit, door), unit == 2 && door == 1 ? 0 : 1);
      EXPECT_EQ(Schedule_Allows_Door_B(unit, door), unit == 3 && door == 0 ? 0 : 1);
    }
  // With state 2 the door-B entry holds nothing any more, as with the invalid times above.
  Schedule(1, 14, 2);
  EXPECT_EQ(Schedule_Allows_Door_B(3, 0), 1);
}

TEST_F(Messages, ACountFromADamagedRecordStopsAtTheLastMessage) {
  Unit(UNIT_TYPE_IO, 60);
  // A damaged count of 255 must stop at the 60 messages the unit has: the evaluation prints "MSG
  // index!!" once, evaluates message 59 normally, and leaves message_force[0] at 0 although
  // reserved_75 holds an alarm.
  config().message_count = 255;
  status().sensor_state[59] = SENSOR_STATE_ALARM;
  status().reserved_75 = SENSOR_STATE_ALARM;  // what a 61st message would read
  testing::internal::CaptureStdout();
  Block(Evaluate_Messages_Type2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "MSG index!!\n");
  EXPECT_EQ(message(59), MSG_STATUS_ALARM);
  EXPECT_EQ(status().message_force[0], 0);
}

// Take_Unit_Request returns the first nonzero unit_request in slot order and zeroes only that one:
// 6 from slot 2 first, then 5 from slot 5, then 0 once none are left.
TEST_F(Messages, TheFirstSlotWithAUnitRequestGivesIt) {
  request(2).unit_request = 6;
  request(5).unit_request = 5;
  EXPECT_EQ(Take_Unit_Request(0), 6);
  EXPECT_EQ(request(2).unit_request, 0);
  EXPECT_EQ(request(5).unit_request, 5);
  EXPECT_EQ(Take_Unit_Request(0), 5);
  EXPECT_EQ(Take_Unit_Request(0), 0);
  // Called with 1 it finds nothing among the requests set here.
  EXPECT_EQ(Take_Unit_Request(1), 0);
}

// ---- liquid cooling and cooling units ---------------------------------------

TEST_F(Messages, LiquidCoolingLeavesItsMessageForUnlistedStates) {
  // Liquid cooling maps the listed states as the I/O unit does (2 → 3, 6 → 5, 9 → 8), but states
  // 0, 1 and 10 leave the message at the 9 it was given.
  const StateCase cases[] = {{0, 9}, {1, 9}, {10, 9}, {2, 3}, {3, 2}, {6, 5}, {9, 8}};
  for (const StateCase& c : cases) {
    SetUp();
    Unit(UNIT_TYPE_LIQUID_COOLING, 1);
    message(0) = 9;
    status().output_state[0] = 1;
    status().sensor_state[0] = c.sensor_state;
    Block(Evaluate_Messages_Type7);
    EXPECT_EQ(message(0), c.message_status) << int(c.sensor_state);
  }
}

TEST_F(Messages, CoolingUnitReportsItsOwnFaultsAtOnce) {
  Unit(UNIT_TYPE_COOLING, 4);
  for (int j = 0; j < 4; j++) config().delay[j] = 5;
  // Sensor 0 carries type 2 and shows ALARM without any sensor state being set; sensors 1 to 3
  // carry type 10, where the sensor states decide.
  nrv_work.bus_status[0].sensor_type[0] = 2;
  nrv_work.bus_status[0].sensor_type[1] = 10;
  nrv_work.bus_status[0].sensor_type[2] = 10;
  nrv_work.bus_status[0].sensor_type[3] = 10;
  status().sensor_state[1] = SENSOR_STATE_ALARM;  // at once, whatever the delay
  status().sensor_state[2] = SENSOR_STATE_HIGH;   // after the delay
  status().sensor_state[3] = SENSOR_STATE_OFF;    // leaves the message
  Block(Evaluate_Messages_Type6);
  EXPECT_EQ(message(0), MSG_STATUS_ALARM);
  EXPECT_EQ(message(1), MSG_STATUS_ALARM);
  EXPECT_EQ(message(2), MSG_STATUS_OFF);
  EXPECT_EQ(message(3), MSG_STATUS_OFF);
  // With delay 5, message 2 turns HIGH only after five more blocks, while message 1's alarm
  // ignored the delay.
  for (int block = 0; block < 5; block++) Block(Evaluate_Messages_Type6);
  EXPECT_EQ(message(2), MSG_STATUS_HIGH);
}

TEST_F(Messages, CoolingUnitWalksItsSensorCountNotTheConfiguredCount) {
  Unit(UNIT_TYPE_COOLING, 2);
  // The configured count of 1 is ignored: message 1 is still evaluated because the unit has two
  // sensors.
  config().message_count = 1;
  status().sensor_state[1] = SENSOR_STATE_ALARM;
  Block(Evaluate_Messages_Type6);
  EXPECT_EQ(message(1), MSG_STATUS_ALARM);
}

// ---- wireless units ---------------------------------------------------------

TEST_F(Messages, WirelessOkNeedsAGoodLink) {
  Unit(UNIT_TYPE_WIRELESS_32, 3);
  // The low nibble of sensor_bus_state decides: 7 gives OK and clears the slot mark, 6 gives
  // message 22 and sets the mark, and 0x0f also gives OK.
  status().sensor_bus_state[0] = 0x37;  // low nibble 7: good
  status().sensor_bus_state[1] = 0x96;  // 6: poor
  status().sensor_bus_state[2] = 0x0f;
  wireless_slot_marks[0][0] = 1;
  Block(Evaluate_Messages_Type11);
  EXPECT_EQ(message(0), MSG_STATUS_OK);
  EXPECT_EQ(wireless_slot_marks[0][0], 0);
  EXPECT_EQ(message(1), 22);
  EXPECT_EQ(wireless_slot_marks[0][1], 1);
  EXPECT_EQ(message(2), MSG_STATUS_OK);
  // A poor link shows even under a latch; a good one then waits for the clear.
  config().latch_flag[1] = 1;
  // With the latch on message 1, a good link no longer lifts message 22; it waits for a clear.
  status().sensor_bus_state[1] = 0x07;
  Block(Evaluate_Messages_Type11);
  EXPECT_EQ(message(1), 22);
}

TEST_F(Messages, WirelessOutputColumnMakesEveryUnlistedStateOff) {
  // Unlike the I/O unit, output states 4 and 0 give 1 here instead of leaving the message, and the
  // CHANGED unit state does not keep the alarm.
  const StateCase cases[] = {{1, 1}, {4, 1}, {0, 1}, {2, 3}, {5, 9}, {8, 10}};
  for (const StateCase& c : cases) {
    SetUp();
    Unit(UNIT_TYPE_WIRELESS_16, 1);
    message(0) = MSG_STATUS_ALARM;
    status().unit_state = UNIT_STATE_CHANGED;  // no exception for wireless units
    status().sensor_state[0] = SENSOR_STATE_OFF;
    status().output_state[0] = c.sensor_state;
    Block(Evaluate_Messages_Type11);
    EXPECT_EQ(message(0), c.message_status) << int(c.sensor_state);
  }
}

TEST_F(Messages, ADownloadShowsAsUnitState9) {
  for (uint8_t type : {UNIT_TYPE_WIRELESS_16, UNIT_TYPE_QEL_M, UNIT_TYPE_QEL_23}) {
    SetUp();
    Unit(type, 1);
    config(1).unit_type = type;
    status(1).unit_state = UNIT_STATE_OK;
    // Both progress bytes are set in the bus slot; only unit 0 takes UNIT_STATE_9, while unit 1,
    // of the same type and at OK, stays OK.
    shared_segment->client_slots[SLOT_BUS].download_progress[0] = 1;
    shared_segment->client_slots[SLOT_BUS].download_progress[1] = 2;
    Block(type == UNIT_TYPE_WIRELESS_16 ? Evaluate_Messages_Type11 : Evaluate_Messages_Type10);
    EXPECT_EQ(status().unit_state, UNIT_STATE_9);
    EXPECT_EQ(status(1).unit_state, UNIT_STATE_OK);
  }
}

// ---- power main units -------------------------------------------------------

TEST_F(Messages, MainUnitTakesTwelveMessagesFromItsValueSlots) {
  Unit(UNIT_TYPE_QEL_32, 40);
  config().message_count = 2;  // ignored: always twelve
  // Messages 0 to 11 read sensor slots 3, 5, …, 13 and 27, …, 37, so message 12 stays OFF; the
  // configured count of 2 changes nothing.
  const int slots[12] = {3, 5, 7, 9, 11, 13, 27, 29, 31, 33, 35, 37};
  for (int m = 0; m < 12; m++) status().sensor_state[slots[m]] = SENSOR_STATE_ALARM;
  Block(Evaluate_Messages_Type10);
  for (int m = 0; m < 12; m++) EXPECT_EQ(message(m), MSG_STATUS_ALARM) << m;
  EXPECT_EQ(message(12), MSG_STATUS_OFF);
}

TEST_F(Messages, MainUnitDelaysItsMessagesAndMakesUnlistedStatesOff) {
  Unit(UNIT_TYPE_QEL_M, 40);
  config().delay[0] = 3;
  // The first pass sees slot 3 before the alarm, so the delay of 3 on message 0 counts from the
  // change: three blocks show OK and the fourth shows ALARM.
  Block(Evaluate_Messages_Type10);
  status().sensor_state[3] = SENSOR_STATE_ALARM;
  // State 10 on slot 5 is not listed, so message 1 becomes OFF.
  status().sensor_state[5] = 10;
  for (int block = 0; block < 3; block++) {
    Block(Evaluate_Messages_Type10);
    EXPECT_EQ(message(0), MSG_STATUS_OK);
  }
  Block(Evaluate_Messages_Type10);
  EXPECT_EQ(message(0), MSG_STATUS_ALARM);
  EXPECT_EQ(message(1), MSG_STATUS_OFF);
}

TEST_F(Messages, MainUnitAlarmIgnoresTheScheduleButWarningsDoNot) {
  Unit(UNIT_TYPE_QEL_M, 40);
  // Both masks match the active action 21 in slot 0: the alarm on message 0 passes, while the
  // warning on message 1 is held at OFF.
  config().schedule_mask[0] = config().schedule_mask[1] = 1;
  Schedule(0, 21);
  status().sensor_state[3] = SENSOR_STATE_ALARM;
  status().sensor_state[5] = SENSOR_STATE_WARNING;
  Block(Evaluate_Messages_Type10);
  EXPECT_EQ(message(0), MSG_STATUS_ALARM);
  EXPECT_EQ(message(1), MSG_STATUS_OFF);
}

TEST_F(Messages, MainUnitGroupFlagsClearAfterFiveSeconds) {
  Unit(UNIT_TYPE_QEL_M, 40);
  for (int g = 0; g < 4; g++) {
    group_transfer_flag[0][g] = 1;
    group_transfer_stamp[0][g] = 0;
  }
  // Evaluate is called directly, with now set by hand, so that the 5000 ms boundary can be tested
  // exactly: at 4999 ms the flags stay, and at 5000 ms groups 0 and 1 are cleared while group 2
  // keeps its flag.
  now = 4999;
  Evaluate_Messages_Type10();
  EXPECT_EQ(group_transfer_flag[0][0], 1);
  now = 5000;
  Evaluate_Messages_Type10();
  EXPECT_EQ(group_transfer_flag[0][0], 0);
  EXPECT_EQ(group_transfer_flag[0][1], 0);
  EXPECT_EQ(group_transfer_flag[0][2], 1);
}

// ---- robustness -------------------------------------------------------------

// Records come from files and other programs: any bytes must leave every
// evaluation inside its arrays (the sanitizer build watches this test).
TEST_F(Messages, AnyRecordBytesStayInsideTheArrays) {
  // A fixed seed draws the same bytes on every run, so a failure repeats.
  std::mt19937 random(20261212);
  void (*const evaluations[])() = {Evaluate_Messages_Type2, Evaluate_Messages_Type4,  Evaluate_Messages_Type5,
                                   Evaluate_Messages_Type7, Evaluate_Messages_Type8,  Evaluate_Messages_Type18,
                                   Evaluate_Messages_Type10, Evaluate_Messages_Type6, Evaluate_Messages_Type11};
  const uint8_t types[] = {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18, 19, 20, 21, 22, 23};
  // Each byte takes the low 8 bits of one draw.
  auto fill = [&random](void* p, size_t n) {
    auto* bytes = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < n; i++) bytes[i] = static_cast<uint8_t>(random());
  };
  // Stdout is captured so that prints from damaged counts, such as "MSG index!!", do not flood the
  // output.
  testing::internal::CaptureStdout();
  for (int round = 0; round < 300; round++) {
    fill(nrv_work.unit_status, sizeof nrv_work.unit_status);
    fill(nrv_work.unit_config, sizeof nrv_work.unit_config);
    fill(nrv_work.bus_status, sizeof nrv_work.bus_status);
    fill(&nrv_work.system_state, sizeof nrv_work.system_state);
    fill(&nrv_work.general_settings, sizeof nrv_work.general_settings);
    fill(nrv_work.combinations, sizeof nrv_work.combinations);
    fill(shared_segment->set_requests, sizeof shared_segment->set_requests);
    // Unit types come from the list rather than from the random bytes, so the evaluations meet the
    // kinds they handle.
    for (int u = 0; u < UNIT_COUNT; u++) nrv_work.unit_config[u].unit_type = types[random() % sizeof types];
    for (int i = 0; i < 9; i++) Block(evaluations[i]);
  }
  testing::internal::GetCapturedStdout();
  // The test fails only through a crash or a sanitizer report; no value is checked.
  SUCCEED();
}

}  // namespace
