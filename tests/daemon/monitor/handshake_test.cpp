// The handshake with unitbus, driven in process against the scripted responder.
#include <gtest/gtest.h>

#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/dispatch.h"
#include "daemon/monitor/unit_cycle.h"
#include "tests/daemon/monitor/unit_cycle_doubles.h"
#include "tests/daemon/monitor/unit_driver.h"

namespace {

class Handshake : public ::testing::Test {
 protected:
  void SetUp() override {
    Driver_Start();
    Reset_Calls();
  }
};

// One handshake round takes five passes: choose the state, write the command, see the echoed
// answer and release, write idle, and see idle answered. Only the fetch (JOB_NONE) processes unit
// data.
TEST_F(Handshake, EachJobWritesItsCommandAndEndsOnItsAnswer) {
  struct Case {
    uint8_t job, state, command;
  };
  const Case cases[] = {{JOB_NONE, HS_FETCH, 2},   {JOB_SEND_K, HS_SEND_K, 3}, {JOB_SEND_OUTPUTS, HS_OUTPUTS, 4},
                        {JOB_SEND_S, HS_SEND_S, 5}, {JOB_SEND_Q, HS_QUERY, 6}, {JOB_SEND_R, HS_SEND_R, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.job));
    Driver_Start();
    Reset_Calls();
    pending_job[0] = c.job;
    Driver_Pass();  // leaves idle, writes nothing yet
    EXPECT_EQ(handshake_state[0], c.state);
    EXPECT_EQ(nrv_work.bus_command[0].handshake_command, 0);
    Driver_Pass();
    EXPECT_EQ(nrv_work.bus_command[0].handshake_command, c.command);
    Driver_Pass();  // the bus answers with the same code
    EXPECT_EQ(handshake_state[0], HS_RELEASE);
    EXPECT_EQ(calls.process_unit_data[0], c.job == JOB_NONE ? 1 : 0);
    Driver_Pass();
    EXPECT_EQ(nrv_work.bus_command[0].handshake_command, BUS_CMD_IDLE);
    Driver_Pass();  // idle answered: back to 0
    EXPECT_EQ(handshake_state[0], HS_IDLE);
  }
}

// After two passes the fetch is outstanding. Every other code the bus might report leaves the
// state waiting, and no data is processed.
TEST_F(Handshake, AnAnswerOtherThanTheAwaitedOneKeepsWaiting) {
  bus_responder[0].silent = 1;
  Driver_Pass();
  Driver_Pass();
  ASSERT_EQ(handshake_state[0], HS_FETCH);
  for (uint8_t other : {1, 3, 4, 5, 6, 7}) {
    nrv_work.bus_status[0].handshake_status = other;
    Driver_Pass();
    EXPECT_EQ(handshake_state[0], HS_FETCH) << static_cast<int>(other);
  }
  EXPECT_EQ(calls.process_unit_data[0], 0);
}

// The time from leaving idle to falling back to it lies between 10000 and 10100 ms. The next pass
// restarts the round and stamps it with now.
TEST_F(Handshake, AFetchNeverAnsweredStartsOverAfterTenSeconds) {
  bus_responder[0].silent = 1;
  Driver_Pass();
  ASSERT_EQ(handshake_state[0], HS_FETCH);
  const uint32_t left = state_stamp[0];
  while (handshake_state[0] != HS_IDLE && now - left < 20000) Driver_Pass();
  EXPECT_GT(now - left, 9999u);
  EXPECT_LE(now - left, 10100u);
  Driver_Pass();
  // The next round starts at once (with the summary that waited, if any).
  EXPECT_TRUE(handshake_state[0] == HS_FETCH || handshake_state[0] == HS_SEND_S);
  EXPECT_EQ(state_stamp[0], now);
}

TEST_F(Handshake, PowerUnitsWaitAfterTheirOutputsBeforeTheNextJob) {
  struct Case {
    uint8_t unit_type;
    uint32_t wait;
  };
  // Wait after the outputs are answered: 8000 ms for types 9, 12, 13 and 22, 2000 ms for 18 to 20,
  // none for the rest, with 300 ms allowed on top.
  const Case cases[] = {{2, 0},     {8, 0},     {9, 8000},  {12, 8000}, {13, 8000},
                        {22, 8000}, {18, 2000}, {19, 2000}, {20, 2000}, {10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.unit_type));
    Driver_Start(20000);
    nrv_work.unit_config[0].unit_type = c.unit_type;
    pending_job[0] = JOB_SEND_OUTPUTS;
    // The release is reached on the third pass, so five passes are enough.
    for (int n = 0; n < 5 && handshake_state[0] != HS_RELEASE; n++) Driver_Pass();
    ASSERT_EQ(handshake_state[0], HS_RELEASE);
    const uint32_t answered = outputs_done_stamp[0];
    while (handshake_state[0] != HS_IDLE && now - answered < 12000) Driver_Pass();
    EXPECT_GE(now - answered, c.wait);
    EXPECT_LE(now - answered, c.wait + 300);
  }
}

// Four passes against a lost responder leave a unit with a configured serial in UNIT_STATE_LOST
// and one with serial 0 in UNIT_STATE_ABSENT, without processing data.
TEST_F(Handshake, ALostUnitBecomesLostWhenConfiguredElseAbsent) {
  for (uint32_t serial : {0u, 4711u}) {
    Driver_Start();
    nrv_work.unit_config[1].serial = serial;
    nrv_work.unit_status[1].unit_state = UNIT_STATE_OK;
    bus_responder[1].lost = 1;
    for (int n = 0; n < 4; n++) Driver_Pass();
    EXPECT_EQ(nrv_work.unit_status[1].unit_state, serial ? UNIT_STATE_LOST : UNIT_STATE_ABSENT);
    EXPECT_EQ(calls.process_unit_data[1], 0);
  }
}

// Unit 2 has requests in slots 1 and 6. The argument comes from slot 6 (11), both slots are
// cleared, and the command is written on the next pass.
TEST_F(Handshake, RRequestTakesTheLastSlotsArgumentAndClearsEverySlot) {
  driver_segment->set_requests[2][1].r_request = 9;
  driver_segment->set_requests[2][6].r_request = 11;
  Driver_Pass();
  EXPECT_EQ(nrv_work.bus_command[2].r_argument, 11);
  EXPECT_EQ(driver_segment->set_requests[2][1].r_request, 0);
  EXPECT_EQ(driver_segment->set_requests[2][6].r_request, 0);
  EXPECT_EQ(handshake_state[2], HS_SEND_R) << "taken before the idle state chose the job";
  Driver_Pass();
  EXPECT_EQ(nrv_work.bus_command[2].handshake_command, BUS_CMD_SEND_R);
}

// With a fetch running and outputs queued, the R request is not taken at all.
TEST_F(Handshake, RRequestWaitsWhileAnotherJobIsQueued) {
  bus_responder[0].silent = 1;
  Driver_Pass();  // a fetch is running
  pending_job[0] = JOB_SEND_OUTPUTS;
  driver_segment->set_requests[0][3].r_request = 5;
  Driver_Pass();
  EXPECT_EQ(pending_job[0], JOB_SEND_OUTPUTS) << "queued outputs are not overwritten";
  EXPECT_EQ(driver_segment->set_requests[0][3].r_request, 5) << "the request stays for a later round";
}

// answer_after 5 delays each answer, so the alarm's summary change falls in a running job. It goes
// out as BUS_CMD_SEND_S with summary 3 within 100 passes.
TEST_F(Handshake, ASummaryChangeDuringAJobIsSentOnceTheHandshakeIsIdle) {
  Driver_Run_Ms(3000);  // start-up reports are through
  Driver_Run_Until_Idle(0);
  bus_responder[0].answer_after = 5;
  UnitConfig& config = nrv_work.unit_config[0];
  config.unit_type = 2;
  config.message_count = 1;
  nrv_work.unit_status[0].message_status[0] = MSG_STATUS_ALARM;
  int passes = 0;
  while (nrv_work.bus_command[0].handshake_command != BUS_CMD_SEND_S && passes++ < 100) {
    Driver_Pass();
  }
  EXPECT_EQ(nrv_work.bus_command[0].handshake_command, BUS_CMD_SEND_S);
  EXPECT_EQ(handshake_state[0], HS_SEND_S);
  EXPECT_EQ(nrv_work.bus_command[0].summary, 3);
  EXPECT_EQ(last_summary[0], 3);
}

// Over 30 passes the two answering units process data equally often, the silent one stays in its
// fetch, and the lost one processes nothing.
TEST_F(Handshake, UnitsRunApart) {
  bus_responder[1].silent = 1;
  bus_responder[3].lost = 1;
  for (int n = 0; n < 30; n++) Driver_Pass();
  EXPECT_GE(calls.process_unit_data[0], 2);
  EXPECT_EQ(calls.process_unit_data[2], calls.process_unit_data[0]);
  EXPECT_EQ(calls.process_unit_data[1], 0);
  EXPECT_EQ(calls.process_unit_data[3], 0);
  EXPECT_EQ(handshake_state[1], HS_FETCH);
}

}  // namespace
