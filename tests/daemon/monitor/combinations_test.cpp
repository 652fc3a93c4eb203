// Alarm combinations against a segment of plain memory: which request each
// change writes into the daemon's own set-request slot, and which it leaves.
#include "daemon/monitor/combinations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/shm.h"
#include "daemon/base/shared_copy.h"

namespace {

constexpr uint8_t UNTOUCHED = 0xEE;
constexpr int32_t UNTOUCHED_VALUE = -77;

class Combinations : public ::testing::Test {
 protected:
  void SetUp() override {
    segment = std::make_unique<SharedSegment>();
    shared_segment = segment.get();
    std::memset(&nrv_work, 0, sizeof nrv_work);
    Mark_Untouched();
  }
  void TearDown() override { shared_segment = nullptr; }

  // Every request the combinations may write holds a marker first.
  void Mark_Untouched() {
    for (auto& unit : segment->set_requests) {
      for (SetRequest& r : unit) {
        std::memset(&r, UNTOUCHED, sizeof r);
        for (int32_t& v : r.values) v = UNTOUCHED_VALUE;
      }
    }
  }
  SetRequest& Own(int unit) { return segment->set_requests[unit][SLOT_DAEMON]; }
  Combination& Comb(int unit, int output) { return nrv_work.combinations[40 * unit + output]; }
  uint8_t& Message(int unit, int number) { return nrv_work.unit_status[unit - 1].message_status[number - 1]; }

  std::unique_ptr<SharedSegment> segment;
};

// Combination 0: condition 1 on message 3 of unit 1, output 0 of type 9.
TEST_F(Combinations, OneConditionSwitchesItsOutputWhenItsMessageChanges) {
  struct Case {
    uint8_t state_byte;
    uint8_t message;       // message 3's state at the change
    int32_t value;
    uint8_t request;
  } cases[] = {
      {5, 5, 1, 2},          // turns to 5: on
      {5, 4, 0, 1},          // leaves 5: off
      {0x85, 5, 0, 1},       // negated: inverted
      {0x85, 4, 1, 2},
  };
  for (const Case& c : cases) {
    Mark_Untouched();
    Comb(0, 0) = {};
    Comb(0, 0).condition1 = {1, 3, c.state_byte};
    Comb(0, 0).output_action = 1;
    nrv_work.unit_status[0].output_type[0] = 9;
    Message(1, 3) = c.message;
    Evaluate_Combinations(1, 3);
    EXPECT_EQ(Own(0).values[0], c.value) << int(c.state_byte) << "/" << int(c.message);
    EXPECT_EQ(Own(0).output_request[0], c.request) << int(c.state_byte) << "/" << int(c.message);
    // A change of another message leaves the output alone.
    Mark_Untouched();
    Evaluate_Combinations(1, 4);
    EXPECT_EQ(Own(0).output_request[0], UNTOUCHED);
    EXPECT_EQ(Own(0).values[0], UNTOUCHED_VALUE);
  }
}

// The action of a true and a false result by output type; a = 1 unless noted.
TEST_F(Combinations, ActionsByOutputType) {
  struct Case {
    uint8_t type;
    uint8_t action;
    int output;
    bool result;
    const char* what;     // which request: "unit", "output", "door", "none"
    int32_t value;
    uint8_t code;
  } cases[] = {
      {7, 1, 0, true, "unit", 0, 6},    {8, 1, 0, false, "unit", 0, 5},
      {7, 0, 0, true, "unit", 0, 5},    {8, 0, 0, false, "unit", 0, 6},
      {9, 0, 2, true, "output", 0, 1},  {11, 0, 2, false, "output", 1, 2},
      {23, 1, 2, true, "output", 1, 2}, {24, 1, 2, false, "output", 0, 1},
      {17, 1, 3, true, "output", 128, 3}, {17, 0, 3, false, "output", 256, 3},
      {2, 1, 0, true, "door", 0, 3},    {2, 1, 1, false, "door", 0, 2},
      {2, 0, 1, true, "door", 0, 2},    {2, 0, 0, false, "door", 0, 3},
      // Outputs above 1 have no door byte: nothing is written.
      {2, 1, 2, true, "none", 0, 0},
      // An action byte other than 0 or 1 does nothing.
      {9, 2, 0, true, "none", 0, 0},    {7, 2, 0, false, "none", 0, 0},
  };
  for (const Case& c : cases) {
    Mark_Untouched();
    std::memset(nrv_work.combinations, 0, sizeof nrv_work.combinations);
    const int unit = 2;
    Comb(unit, c.output).condition1 = {4, 7, 9};
    Comb(unit, c.output).output_action = c.action;
    nrv_work.unit_status[unit].output_type[c.output] = c.type;
    Message(4, 7) = c.result ? 9 : 8;
    Evaluate_Combinations(4, 7);
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " a " << int(c.action) << " output " << c.output
                                    << (c.result ? " true" : " false"));
    const std::string what = c.what;
    EXPECT_EQ(Own(unit).unit_request, what == "unit" ? c.code : UNTOUCHED);
    EXPECT_EQ(Own(unit).output_request[c.output], what == "output" ? c.code : UNTOUCHED);
    EXPECT_EQ(Own(unit).values[c.output], what == "output" ? c.value : UNTOUCHED_VALUE);
    for (int n = 0; n < 2; n++) {
      const uint8_t want = what == "door" && n == c.output ? c.code : UNTOUCHED;
      EXPECT_EQ(segment->set_requests[unit][SLOT_CGI].door_request[n], want);
    }
    // The slot-3 bytes beyond the door requests are the pages' own.
    EXPECT_EQ(segment->set_requests[unit][SLOT_CGI].unit_request, UNTOUCHED);
    EXPECT_EQ(segment->set_requests[unit][SLOT_CGI].name[0], static_cast<char>(UNTOUCHED));
  }
}

// Pairs and their operators; message states as bits of `on`: conditions 1..4
// are messages 1..4 of unit 1 at state 5. The change is message 1.
TEST_F(Combinations, PairAndOverallLogic) {
  struct Case {
    uint8_t present;   // bit q-1: condition q set
    uint8_t on;        // bit q-1: condition q true
    uint8_t op12, op34, op_pairs;
    int result;        // 1 true, 0 false, -1 undefined (nothing written)
  } cases[] = {
      {0x0, 0x0, 0, 0, 0, -1},   // no condition at all
      {0x1, 0x1, 0, 0, 0, 1},
      {0x1, 0x0, 0, 0, 0, 0},
      {0x3, 0x1, 0, 0, 0, 0},    // 1 AND 2
      {0x3, 0x1, 1, 0, 0, 1},    // 1 OR 2
      {0x3, 0x1, 2, 0, 0, -1},   // unknown operator: undefined pair
      {0x5, 0x4, 0, 0, 1, 1},    // 1 OR 3 across the pairs
      {0x5, 0x4, 0, 0, 0, 0},    // 1 AND 3
      {0x5, 0x5, 0, 0, 2, -1},   // unknown pair operator: never switches
      {0x5, 0x1, 0, 0, 2, -1},
      {0xD, 0x5, 0, 0, 0, 0},    // 1 AND (3 AND 4)
      {0xD, 0x5, 0, 1, 0, 1},    // 1 AND (3 OR 4)
      {0xF, 0xF, 0, 0, 0, 1},
      {0xB, 0x9, 3, 1, 1, 1},    // undefined pair A (op 3) leaves pair B: 4 alone
  };
  for (const Case& c : cases) {
    Mark_Untouched();
    Combination& comb = Comb(0, 0);
    comb = {};
    CombinationCondition* conditions[4] = {&comb.condition1, &comb.condition2, &comb.condition3, &comb.condition4};
    for (int q = 0; q < 4; q++) {
      if (c.present & (1 << q)) *conditions[q] = {1, static_cast<uint8_t>(q + 1), 5};
      Message(1, q + 1) = (c.on & (1 << q)) ? 5 : 4;
    }
    // The change is message 1, or message 4 where condition 1 is absent.
    const uint8_t source = (c.present & 1) ? 1 : 4;
    comb.operator_12 = c.op12;
    comb.operator_34 = c.op34;
    comb.operator_pairs = c.op_pairs;
    comb.output_action = 1;
    nrv_work.unit_status[0].output_type[0] = 9;
    Evaluate_Combinations(1, source);
    const uint8_t want = c.result < 0 ? UNTOUCHED : c.result ? 2 : 1;
    EXPECT_EQ(Own(0).output_request[0], want) << "present " << int(c.present) << " on " << int(c.on) << " ops "
                                               << int(c.op12) << int(c.op34) << int(c.op_pairs);
  }
}

// Conditions that address nothing are false and never touch; a schedule
// condition is touched by its schedule's change.
TEST_F(Combinations, ConditionSourcesAndTouch) {
  nrv_work.general_settings.schedule_action[2] = 21;
  nrv_work.general_settings.schedule_action[5] = 30;
  nrv_work.unit_status[0].output_type[0] = 9;
  struct Case {
    CombinationCondition cond;
    uint8_t schedule2_state;
    uint8_t src_unit, src_index;
    uint8_t request;       // UNTOUCHED when not touched
  } cases[] = {
      {{10, 1, 10}, 1, 10, 2, 2},       // schedule 2 (code 21) on
      {{10, 1, 10}, 0, 10, 2, 1},       // off
      {{10, 1, 0x8A}, 0, 10, 2, 2},     // negated
      {{10, 1, 10}, 1, 10, 3, UNTOUCHED},  // another schedule changed
      {{10, 1, 10}, 1, 1, 2, UNTOUCHED},   // a message, not a schedule
      {{10, 2, 10}, 1, 10, 2, UNTOUCHED},  // no schedule of code 22: false, not touched by 2
      {{5, 1, 4}, 0, 5, 1, UNTOUCHED},      // unit byte 5 addresses nothing
      {{1, 0, 0}, 0, 1, 0, UNTOUCHED},      // message number 0
      {{1, 61, 0}, 0, 1, 61, UNTOUCHED},    // message number 61
  };
  for (const Case& c : cases) {
    Mark_Untouched();
    Comb(0, 0) = {};
    Comb(0, 0).condition1 = c.cond;
    Comb(0, 0).output_action = 1;
    nrv_work.system_state.schedule_state[2] = c.schedule2_state;
    Evaluate_Combinations(c.src_unit, c.src_index);
    EXPECT_EQ(Own(0).output_request[0], c.request)
        << int(c.cond.unit) << "/" << int(c.cond.number) << "/" << int(c.cond.state) << " from "
        << int(c.src_unit) << "," << int(c.src_index);
  }
  // A condition on no schedule code is false, negated or not: with an OR
  // partner touched by the change the result shows it.
  for (uint8_t state : {uint8_t{10}, uint8_t{0x8A}}) {
    Mark_Untouched();
    Comb(0, 0) = {};
    Comb(0, 0).condition1 = {10, 9, state};
    Comb(0, 0).condition2 = {1, 1, 5};
    Comb(0, 0).operator_12 = 1;
    Comb(0, 0).output_action = 1;
    Message(1, 1) = 4;
    Evaluate_Combinations(1, 1);
    EXPECT_EQ(Own(0).output_request[0], 1) << int(state);
  }
}

// Output type 18 with a group word: every type-18 output of every power unit
// with that word gets the same request, below the unit's output count.
TEST_F(Combinations, GroupWordReachesGroupedOutputsAcrossUnits) {
  nrv_work.unit_config[0].unit_type = 18;
  nrv_work.unit_config[1].unit_type = 9;
  nrv_work.unit_config[2].unit_type = 4;   // climate: not a power unit
  nrv_work.unit_config[3].unit_type = 22;
  for (int u = 0; u < UNIT_COUNT; u++) {
    UnitStatus& st = nrv_work.unit_status[u];
    st.output_count = 8;
    for (int m = 0; m < 10; m++) {
      st.output_type[m] = 18;
      nrv_work.unit_config[u].output_link[m] = m % 2 ? 7 : 3;
    }
  }
  nrv_work.unit_status[3].output_count = 200;  // clamped to 40
  nrv_work.unit_status[3].output_type[39] = 18;
  nrv_work.unit_config[3].output_link[39] = 7;
  nrv_work.unit_status[1].output_type[3] = 9;   // word 7 but not grouped

  Comb(0, 1).condition1 = {2, 1, 5};
  Comb(0, 1).output_action = 1;
  Message(2, 1) = 5;
  Evaluate_Combinations(2, 1);
  for (int u = 0; u < UNIT_COUNT; u++) {
    for (int m = 0; m < UNIT_OUTPUTS; m++) {
      // Unit 3 counts 40 outputs: its 9 and 39 are in the group too.
      const bool odd = m % 2 == 1;
      const bool want = ((u == 0 || u == 1) && m < 8 && odd && !(u == 1 && m == 3)) ||
                        (u == 3 && ((m < 10 && odd) || m == 39));
      EXPECT_EQ(Own(u).output_request[m], want ? 2 : UNTOUCHED) << "unit " << u << " output " << m;
      EXPECT_EQ(Own(u).values[m], want ? 1 : UNTOUCHED_VALUE) << "unit " << u << " output " << m;
    }
  }
}

TEST_F(Combinations, ActiveInputsListTheFirst160InUnitAndMessageOrder) {
  // 170 active messages: 59 of unit 1 (its last at 3), all 60 of unit 2, 50
  // of unit 3 (its 11th at 23) and the first of unit 4.
  for (int j = 0; j < 60; j++) {
    nrv_work.unit_status[0].message_status[j] = static_cast<uint8_t>(4 + j % 19);
    nrv_work.unit_status[1].message_status[j] = 22;
  }
  nrv_work.unit_status[0].message_status[59] = 3;
  for (int j = 0; j < 51; j++) nrv_work.unit_status[2].message_status[j] = j == 10 ? 23 : 8;
  nrv_work.unit_status[3].message_status[0] = 5;
  std::memset(nrv_work.active_inputs, 0x55, sizeof nrv_work.active_inputs);
  Update_Active_Inputs();
  const ActiveInput* list = nrv_work.active_inputs;
  EXPECT_STREQ(list[0].label, "1/1: ");
  EXPECT_EQ(list[58].unit, 1);
  EXPECT_EQ(list[58].message, 59);
  EXPECT_STREQ(list[59].label, "2/1: ");
  EXPECT_EQ(list[118].message, 60);
  EXPECT_STREQ(list[129].label, "3/12: ");
  EXPECT_EQ(list[129].message, 12);
  // The 160th is unit 3's message 42; 3/43..3/51 and 4/1 find no room.
  EXPECT_STREQ(list[159].label, "3/42: ");
  EXPECT_EQ(list[159].unit, 3);
  EXPECT_EQ(list[159].message, 42);
  EXPECT_EQ(list[159].reserved_9[0], 0x55) << "bytes 9..11 are not written";

  // Fewer active: the tail is cleared.
  std::memset(nrv_work.unit_status, 0, sizeof nrv_work.unit_status);
  nrv_work.unit_status[3].message_status[59] = 4;
  Update_Active_Inputs();
  EXPECT_STREQ(list[0].label, "4/60: ");
  EXPECT_EQ(list[0].unit, 4);
  for (int i = 1; i < 160; i++) {
    EXPECT_EQ(list[i].unit, 0);
    EXPECT_EQ(list[i].message, 0);
    for (char ch : list[i].label) EXPECT_EQ(ch, 0) << i;
  }
}

}  // namespace
