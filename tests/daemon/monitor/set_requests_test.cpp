#include "daemon/monitor/set_requests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "common/shm.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/unit_cycle.h"
#include "daemon/units/unit_values.h"

namespace {

constexpr uint8_t IDENT_COMPLETE = 7;

// The segment stands in as plain memory: the transfer touches only request
// bytes in place and its own working copies.
class SetTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    segment = std::make_unique<SharedSegment>();
    shared_segment = segment.get();
    std::memset(&nrv_work, 0, sizeof nrv_work);
    std::memset(pending_job, 0, sizeof pending_job);
    Reset_Set_Transfer();
    now = 1000000;
    for (int u = 0; u < UNIT_COUNT; u++) nrv_work.unit_config[u].unit_type = UNIT_TYPE_NONE;
  }
  void TearDown() override { shared_segment = nullptr; }

  // A unit that is identified and ok, with n outputs of one type.
  void Unit(int u, uint8_t type, uint8_t outputs, uint8_t output_type = 9) {
    nrv_work.unit_config[u].unit_type = type;
    segment->unit_config[u].unit_type = type;
    nrv_work.bus_status[u].received_parts = IDENT_COMPLETE;
    UnitStatus& st = nrv_work.unit_status[u];
    st.unit_state = UNIT_STATE_OK;
    st.output_count = outputs;
    for (int j = 0; j < UNIT_OUTPUTS; j++) st.output_type[j] = output_type;
    std::strcpy(st.name, "Unit");
  }
  void Ask(int u, int slot, int output, uint8_t code, int32_t value = 0) {
    segment->set_requests[u][slot].values[output] = value;
    segment->set_requests[u][slot].output_request[output] = code;
  }
  void Ask_Name(int u, int slot, const char* name) {
    SetRequest& r = segment->set_requests[u][slot];
    std::memset(r.name, 0, sizeof r.name);
    std::memcpy(r.name, name, std::min(std::strlen(name), sizeof r.name));
    r.name_changed = 1;
    r.name_request = 1;
  }
  uint8_t Request_Bytes(int u, int output) {
    uint8_t any = 0;
    for (int k = 0; k < CLIENT_SLOT_COUNT; k++) any |= segment->set_requests[u][k].output_request[output];
    return any;
  }
  uint8_t Name_Requests(int u) {
    uint8_t any = 0;
    for (int k = 0; k < CLIENT_SLOT_COUNT; k++) any |= segment->set_requests[u][k].name_request;
    return any;
  }
  BusCommand& Cmd(int u) { return nrv_work.bus_command[u]; }

  std::unique_ptr<SharedSegment> segment;
};

TEST_F(SetTransfer, FirstSlotWinsAndEverySlotIsCleared) {
  Unit(0, UNIT_TYPE_IO, 4, 1);
  Ask(0, 2, 1, OUTPUT_REQUEST_VALUE, 11);
  Ask(0, 5, 1, OUTPUT_REQUEST_VALUE, 22);
  Transfer_Set_Requests();
  EXPECT_EQ(Cmd(0).values[1], 11);
  EXPECT_EQ(Cmd(0).value_flags[1], 1);
  EXPECT_EQ(pending_job[0], JOB_SEND_OUTPUTS);
  EXPECT_EQ(Request_Bytes(0, 1), 0);
  EXPECT_EQ(nrv_work.unit_status[0].output_hold[1], 0);
}

// Switch codes send code - 1 with flag 2 (inverted for output types 23 and
// 24); a value request on a quarter-degree output sends degrees.
TEST_F(SetTransfer, ValuePlacementByCodeAndOutputType) {
  struct Case {
    uint8_t output_type;
    uint8_t code;
    int32_t value;
    int32_t sent;
    uint8_t flag;
  };
  const Case cases[] = {
      {9, OUTPUT_REQUEST_SWITCH_ON, 0, 1, 2},  {9, OUTPUT_REQUEST_SWITCH_OFF, 0, 0, 2},
      {23, OUTPUT_REQUEST_SWITCH_OFF, 0, 1, 2}, {24, OUTPUT_REQUEST_SWITCH_ON, 0, 0, 2},
      {14, OUTPUT_REQUEST_VALUE, 100, 25, 1},  {14, OUTPUT_REQUEST_VALUE, -6, -2, 1},
      {1, OUTPUT_REQUEST_VALUE, 100, 100, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    Unit(0, UNIT_TYPE_IO, 4, c.output_type);
    segment->unit_config[0].output_time[2] = 77;
    Ask(0, 3, 2, c.code, c.value);
    Transfer_Set_Requests();
    EXPECT_EQ(Cmd(0).values[2], c.sent) << int(c.output_type) << "/" << int(c.code);
    EXPECT_EQ(Cmd(0).value_flags[2], c.flag);
    // Output type 14 has no second value; the others send the configured one.
    EXPECT_EQ(Cmd(0).values2[2], c.output_type == 14 ? 0 : 77);
  }
}

TEST_F(SetTransfer, UnitNotReadyKeepsTheRequest) {
  Unit(0, UNIT_TYPE_IO, 4);
  nrv_work.unit_status[0].unit_state = UNIT_STATE_LOST;
  Ask(0, 0, 0, OUTPUT_REQUEST_SWITCH_ON);
  Transfer_Set_Requests();
  EXPECT_EQ(pending_job[0], 0);
  EXPECT_EQ(Request_Bytes(0, 0), OUTPUT_REQUEST_SWITCH_ON);

  nrv_work.unit_status[0].unit_state = UNIT_STATE_OK;
  nrv_work.bus_status[0].received_parts = 3;  // identification not complete
  Transfer_Set_Requests();
  EXPECT_EQ(pending_job[0], 0);
  EXPECT_EQ(Request_Bytes(0, 0), OUTPUT_REQUEST_SWITCH_ON);
}

// Every transfer holds the unit's next one back 2 s, the first one too: a
// longer first hold delayed a door's unlock past its open time.
TEST_F(SetTransfer, BackOffTwoSecondsFromTheFirst) {
  Unit(0, UNIT_TYPE_IO, 4);
  struct Step {
    uint32_t after_ms;  // since the last transfer
    bool sent;
  };
  const Step steps[] = {{0, true}, {1999, false}, {2000, true}, {1999, false}, {2000, true}, {2000, true}};
  uint32_t last = now;
  for (const Step& s : steps) {
    now = last + s.after_ms;
    pending_job[0] = 0;
    Ask(0, 1, 0, OUTPUT_REQUEST_SWITCH_ON);
    Transfer_Set_Requests();
    EXPECT_EQ(pending_job[0] == JOB_SEND_OUTPUTS, s.sent) << s.after_ms;
    if (s.sent) last = now;
  }
}

// A unit in back-off does not hold the units after it.
TEST_F(SetTransfer, BackOffOfOneUnitLeavesTheOthers) {
  Unit(0, UNIT_TYPE_IO, 4);
  Unit(1, UNIT_TYPE_IO, 4);
  Ask(0, 1, 0, OUTPUT_REQUEST_SWITCH_ON);
  Transfer_Set_Requests();
  pending_job[0] = 0;
  Ask(0, 1, 0, OUTPUT_REQUEST_SWITCH_ON);
  Ask(1, 1, 0, OUTPUT_REQUEST_SWITCH_ON);
  now += 1000;
  Transfer_Set_Requests();
  EXPECT_EQ(pending_job[0], 0);
  EXPECT_EQ(pending_job[1], JOB_SEND_OUTPUTS);
}

// Ten characters at most, and what a text may not hold becomes a blank.
TEST_F(SetTransfer, NameIsFilteredAndLocked) {
  Unit(0, UNIT_TYPE_IO, 4);
  Ask_Name(0, 4, "Rack<1>\"ABCDEFG");
  Transfer_Set_Requests();
  EXPECT_STREQ(nrv_work.unit_status[0].name, "Rack 1  AB");
  EXPECT_STREQ(Cmd(0).name, "Rack 1  AB");
  // A short name goes out filled with blanks.
  pending_job[0] = 0;
  Ask_Name(0, 4, "Row\t7");
  Transfer_Set_Requests();
  EXPECT_STREQ(nrv_work.unit_status[0].name, "Row 7");
  EXPECT_STREQ(Cmd(0).name, "Row 7     ");
  EXPECT_EQ(nrv_work.unit_status[0].name_locked, 1);
  EXPECT_EQ(pending_job[0], JOB_SEND_K);
  EXPECT_EQ(Name_Requests(0), 0);
  EXPECT_EQ(segment->set_requests[0][4].name_changed, 0);
}

// The name request stays in its slot until its job 3 is queued.
TEST_F(SetTransfer, NameWaitsForAQueuedOutputJob) {
  for (uint8_t type : {uint8_t(UNIT_TYPE_IO), uint8_t(UNIT_TYPE_QEL_4)}) {
    SetUp();
    Unit(0, type, 6);
    pending_job[0] = JOB_SEND_OUTPUTS;
    Ask_Name(0, 0, "Door");
    Transfer_Set_Requests();
    EXPECT_EQ(pending_job[0], JOB_SEND_OUTPUTS);
    EXPECT_EQ(Name_Requests(0), 1) << int(type);
    EXPECT_STREQ(nrv_work.unit_status[0].name, "Door");

    pending_job[0] = 0;
    Transfer_Set_Requests();
    EXPECT_EQ(pending_job[0], JOB_SEND_K);
    EXPECT_EQ(Name_Requests(0), 0);
    EXPECT_STREQ(Cmd(0).name, "Door      ");
  }
}

// A unit whose output is asked for again in every block (a climate unit whose
// fan does not follow the switch): the name goes in the pause between two
// output jobs instead of waiting behind them for good.
TEST_F(SetTransfer, NameGoesBetweenOutputJobsOfABusyUnit) {
  Unit(0, UNIT_TYPE_CLIMATE, 1, 7);
  Ask(0, SLOT_DAEMON, 0, OUTPUT_REQUEST_SWITCH_ON);
  Transfer_Set_Requests();
  ASSERT_EQ(pending_job[0], JOB_SEND_OUTPUTS);
  Ask_Name(0, 3, "Cold aisle");
  int name_jobs = 0, output_jobs = 1;
  for (int pass = 0; pass < 100 && name_jobs == 0; pass++) {
    pending_job[0] = 0;  // the handshake takes each queued job
    now += 100;
    if (pass % 10 == 0) Ask(0, SLOT_DAEMON, 0, OUTPUT_REQUEST_SWITCH_ON);
    Transfer_Set_Requests();
    name_jobs += pending_job[0] == JOB_SEND_K;
    output_jobs += pending_job[0] == JOB_SEND_OUTPUTS;
  }
  EXPECT_EQ(name_jobs, 1);
  EXPECT_EQ(output_jobs, 1) << "the name goes in the first pause";
  EXPECT_EQ(Name_Requests(0), 0);
  EXPECT_STREQ(Cmd(0).name, "Cold aisle");
  // The outputs go on after it.
  now += 2000;
  pending_job[0] = 0;
  Transfer_Set_Requests();
  EXPECT_EQ(pending_job[0], JOB_SEND_OUTPUTS);
}

TEST_F(SetTransfer, UnitWithoutOutputsTakesItsName) {
  Unit(0, UNIT_TYPE_CLIMATE, 0);
  Ask_Name(0, 3, "Cold aisle");
  Transfer_Set_Requests();
  EXPECT_EQ(pending_job[0], JOB_SEND_K);
  EXPECT_STREQ(Cmd(0).name, "Cold aisle");
  EXPECT_EQ(Name_Requests(0), 0);
}

TEST_F(SetTransfer, NameCarriesTheOutputConfigurationBytes) {
  Unit(0, UNIT_TYPE_IO, 3);
  for (int j = 0; j < 3; j++) nrv_work.unit_config[0].output_mode[j] = 0x1200 + j;
  Ask_Name(0, 0, "X");
  Transfer_Set_Requests();
  EXPECT_EQ(Cmd(0).item_bytes[0], 0x00);
  EXPECT_EQ(Cmd(0).item_bytes[2], 0x02);
}

// The fan control's own threshold report (hold 4) stays until its evaluation
// has taken it; a request for that output waits meanwhile.
TEST_F(SetTransfer, FanControlThresholdHoldIsKept) {
  Unit(0, UNIT_TYPE_FAN_CONTROL, 1, 14);
  nrv_work.unit_status[0].output_hold[0] = 4;
  Ask(0, 0, 0, OUTPUT_REQUEST_VALUE, 120);
  Transfer_Set_Requests();
  EXPECT_EQ(nrv_work.unit_status[0].output_hold[0], 4);
  EXPECT_EQ(pending_job[0], 0);
  EXPECT_EQ(Request_Bytes(0, 0), OUTPUT_REQUEST_VALUE);

  nrv_work.unit_status[0].output_hold[0] = 0;  // taken over by the evaluation
  Transfer_Set_Requests();
  EXPECT_EQ(pending_job[0], JOB_SEND_OUTPUTS);
  EXPECT_EQ(Cmd(0).values[0], 30);
}

TEST_F(SetTransfer, PowerMainUnitGroupsOfThirteen) {
  Unit(0, UNIT_TYPE_QEL_M, 26, 9);
  Ask(0, 0, 14, OUTPUT_REQUEST_SWITCH_ON);
  Transfer_Set_Requests();
  EXPECT_EQ(Cmd(0).group, 2);
  EXPECT_EQ(group_transfer_flag[0][1], 1);
  EXPECT_EQ(group_transfer_stamp[0][1], now);
  EXPECT_EQ(pending_job[0], JOB_SEND_OUTPUTS);
}

// Power modules send a whole group of ten, clear its requests and then wait
// 10 s before the next group.
TEST_F(SetTransfer, ModuleGroupOfTenAndItsBackOff) {
  Unit(0, UNIT_TYPE_QEL_8, 20, 9);
  for (int j = 10; j < 20; j++) nrv_work.unit_status[0].output_value[j] = 100 + j;
  Ask(0, 1, 12, OUTPUT_REQUEST_SWITCH_ON);
  Ask(0, 2, 15, OUTPUT_REQUEST_SWITCH_OFF);
  Transfer_Set_Requests();
  EXPECT_EQ(pending_job[0], JOB_SEND_OUTPUTS);
  EXPECT_EQ(Cmd(0).group, 2);
  EXPECT_EQ(Cmd(0).values[12], 1);
  EXPECT_EQ(Cmd(0).value_flags[12], 2);
  EXPECT_EQ(Cmd(0).values[15], 0);
  EXPECT_EQ(Cmd(0).values[18], 118);
  EXPECT_EQ(Request_Bytes(0, 12) | Request_Bytes(0, 15), 0);

  pending_job[0] = 0;
  Ask(0, 0, 3, OUTPUT_REQUEST_SWITCH_ON);
  now += 9999;
  Transfer_Set_Requests();
  Transfer_Set_Requests();
  EXPECT_EQ(pending_job[0], 0);
  now += 1;
  Transfer_Set_Requests();  // the back-off ends at the end of this pass
  Transfer_Set_Requests();
  EXPECT_EQ(pending_job[0], JOB_SEND_OUTPUTS);
  EXPECT_EQ(Cmd(0).group, 1);
}

TEST_F(SetTransfer, StripWithAShortLastGroupIsSent) {
  Unit(0, UNIT_TYPE_QEL_8X, 8, 9);
  Ask(0, 0, 7, OUTPUT_REQUEST_SWITCH_ON);
  Transfer_Set_Requests();
  EXPECT_EQ(pending_job[0], JOB_SEND_OUTPUTS);
  EXPECT_EQ(Cmd(0).group, 1);
}

// The group flags of a name transfer stay off in the first 120 s.
TEST_F(SetTransfer, ModuleNameJobAndStartFlag) {
  Unit(0, UNIT_TYPE_QEL_S, 10, 9);
  Ask_Name(0, 0, "PDU");
  Transfer_Set_Requests();
  EXPECT_EQ(pending_job[0], JOB_SEND_K);
  EXPECT_EQ(Cmd(0).group, 1);
  EXPECT_EQ(group_transfer_flag[0][0], 0);

  transfer_start_flag = 0;
  pending_job[0] = 0;
  Ask_Name(0, 0, "PDU");
  Transfer_Set_Requests();
  EXPECT_EQ(group_transfer_flag[0][0], 1);
}

// Whatever the clients and the bus leave in the records, the transfer stays
// inside its arrays (counts above 40, any request code, any name bytes).
TEST_F(SetTransfer, FuzzRecordsStayInsideTheArrays) {
  std::mt19937 rng(11);
  const uint8_t types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19, 20, 21, 22, 23, 255};
  for (int round = 0; round < 400; round++) {
    for (int u = 0; u < UNIT_COUNT; u++) {
      Unit(u, types[rng() % sizeof types], static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng() % 40));
      for (int k = 0; k < CLIENT_SLOT_COUNT; k++) {
        auto* bytes = reinterpret_cast<uint8_t*>(&segment->set_requests[u][k]);
        for (int i = 0; i < 8; i++) bytes[rng() % sizeof(SetRequest)] = static_cast<uint8_t>(rng());
      }
      pending_job[u] = (rng() & 3) == 0 ? JOB_SEND_OUTPUTS : 0;
    }
    now += rng() % 5000;
    Transfer_Set_Requests();
    for (int u = 0; u < UNIT_COUNT; u++) ASSERT_EQ(nrv_work.unit_status[u].name[10], '\0');
  }
}

}  // namespace
