// Changes sent to a unit, seen through by the real unit cycle: an I/O unit
// that is silent when a switch, a set point or its name first goes out gets
// it again once it answers polls, no sooner; silence alone never gives a
// change up; three answered sends the unit did not take, or a value the unit
// set itself, give it up, told in the event log and by the page's note.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/client_slot.h"
#include "common/text_numbers.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/sent_changes.h"
#include "daemon/monitor/unit_cycle.h"
#include "tests/daemon/monitor/unit_driver.h"

namespace {

constexpr uint8_t OUTPUT_SWITCH = 9;      // a switchable output
constexpr uint8_t OUTPUT_SET_POINT = 14;  // a set point the unit holds in whole degrees

// The request each case posts, as the pages' slot holds it.
enum Ask : uint8_t { ASK_SWITCH_ON, ASK_SET_POINT_30, ASK_NAME };

class SentChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    Driver_Start();
    Put_Text(TEXT_EV_OUTPUT_NOT_TAKEN, "Unit %d (%s): output %d did not take %d; it holds %d");
    Put_Text(TEXT_EV_OUTPUT_SET_AT_UNIT, "Unit %d (%s): output %d was set to %d at the unit; %d sent is given up");
    Put_Text(TEXT_EV_NAME_NOT_TAKEN, "Unit %d (%s): the name %s was not taken");
    Put_Text(TEXT_EV_NAME_SET_AT_UNIT, "Unit %d (%s): named at the unit; the name %s sent is given up");
    Driver_Bus_Unit(UNIT_TYPE_IO, "IO-1", {OUTPUT_SWITCH, OUTPUT_SET_POINT});
    bus().output_value[1] = 25;
    // Seen at start (reset), then changed, then taken on client command 1.
    Driver_Run_Ms(3000);
    Driver_Redetect();
    Driver_Run_Ms(3000);
    ASSERT_EQ(nrv_work.unit_config[0].unit_type, UNIT_TYPE_IO);
    ASSERT_EQ(st().unit_state, UNIT_STATE_OK);
    ASSERT_EQ(st().output_value[1], 100);
    events_at_start = Events();
  }

  BusStatus& bus() { return nrv_work.bus_status[0]; }
  UnitStatus& st() { return nrv_work.unit_status[0]; }
  BusResponder& unit() { return bus_responder[0]; }

  void Put_Text(int number, const char* text) {
    const size_t len = strlen(text) + 1;
    memcpy(driver_segment->text_pool + pool_used, text, len);
    driver_segment->text_offsets[number] = static_cast<uint16_t>(pool_used);
    pool_used += len;
  }

  void Post(Ask ask) {
    SetRequest& r = driver_segment->set_requests[0][SLOT_CGI];
    switch (ask) {
      case ASK_SWITCH_ON: r.output_request[0] = OUTPUT_REQUEST_SWITCH_ON; break;
      case ASK_SET_POINT_30:
        r.values[1] = 120;
        r.output_request[1] = OUTPUT_REQUEST_VALUE;
        break;
      case ASK_NAME:
        strcpy(r.name, "Renamed");
        r.name_changed = 1;
        r.name_request = 1;
        break;
    }
  }
  // Whether the unit holds what the post asked for.
  bool Held(Ask ask) {
    switch (ask) {
      case ASK_SWITCH_ON: return bus().output_value[0] == 1;
      case ASK_SET_POINT_30: return bus().output_value[1] == 30;
      case ASK_NAME: return memcmp(bus().name, "Renamed   ", 10) == 0;
    }
    return false;
  }
  uint8_t Job_Of(Ask ask) { return ask == ASK_NAME ? BUS_CMD_SEND_K : BUS_CMD_SEND_OUTPUTS; }
  // The handshake state that waits for the answer of a job of that command.
  uint8_t State_Of(uint8_t command) { return command == BUS_CMD_SEND_K ? HS_SEND_K : HS_OUTPUTS; }
  bool Owed(Ask ask) { return ask != ASK_NAME && Output_Owed(0, ask == ASK_SWITCH_ON ? 0 : 1); }
  uint8_t Note(Ask ask) {
    return ask == ASK_NAME ? st().name_not_taken : driver_segment->set_requests[0][SLOT_DAEMON].not_taken[ask];
  }

  // Passes for ms; counts the jobs of command that left idle meanwhile and,
  // for the first of them, the fetches the unit had answered before it.
  struct Seen {
    int jobs = 0;
    uint32_t fetches_before_first = 0;
  };
  Seen Run(uint32_t ms, uint8_t command) {
    Seen seen;
    const uint32_t fetches = unit().answers[BUS_CMD_FETCH];
    const uint32_t end = now + ms;
    uint8_t before = handshake_state[0];
    while (static_cast<int32_t>(end - now) > 0) {
      Driver_Pass();
      const uint8_t state = handshake_state[0];
      if (state == State_Of(command) && before == HS_IDLE && seen.jobs++ == 0)
        seen.fetches_before_first = unit().answers[BUS_CMD_FETCH] - fetches;
      before = state;
    }
    return seen;
  }
  int Events() { return nrv_work.event_log.event_index; }
  std::string Last_Event() {
    const EventLog& log = nrv_work.event_log;
    return log.entries[(log.event_index + EVENT_LOG_SIZE - 1) % EVENT_LOG_SIZE].text;
  }

  size_t pool_used = 1;
  int events_at_start = 0;
};

// The first send goes while the unit is silent; it is not sent again until
// the unit answers polls again, and then once more, no sooner than after
// two fetches, and the unit holds it without a word in the event log.
TEST_F(SentChanges, MissedFirstSendGoesAgainOnceTheUnitAnswers) {
  for (Ask ask : {ASK_SWITCH_ON, ASK_SET_POINT_30, ASK_NAME}) {
    SetUp();
    unit().silent = 1;
    Post(ask);
    const Seen silent = Run(30000, Job_Of(ask));
    EXPECT_EQ(silent.jobs, 1) << ask << ": sends while silent";
    EXPECT_FALSE(Held(ask)) << ask;
    unit().silent = 0;
    unit().takes = 1;
    const Seen back = Run(30000, Job_Of(ask));
    EXPECT_EQ(back.jobs, 1) << ask << ": sends once the unit answers";
    EXPECT_GE(back.fetches_before_first, 2u) << ask << ": fetches answered before it went again";
    EXPECT_TRUE(Held(ask)) << ask;
    EXPECT_FALSE(Owed(ask)) << ask;
    EXPECT_EQ(Events(), events_at_start) << ask << ": " << Last_Event();
    EXPECT_EQ(Note(ask), 0) << ask;
  }
  // The held name stays the unit's, and the set point shows as taken.
  EXPECT_STREQ(st().name, "Renamed");
  EXPECT_EQ(st().name_locked, 1);
}

// A unit already lost on the bus when the change is posted (unitbus has
// cleared its image: no name, no outputs) comes back holding what it held
// before: that is no change of its own. The change goes again and is held.
TEST_F(SentChanges, AChangePostedToALostUnitGoesOnceItIsBack) {
  for (Ask ask : {ASK_SWITCH_ON, ASK_SET_POINT_30, ASK_NAME}) {
    SetUp();
    const BusStatus held = bus();
    unit().silent = 1;
    Run(12000, Job_Of(ask));
    // As unitbus leaves a unit it gave up.
    unit().silent = 0;
    unit().lost = 1;
    memset(bus().name, ' ', 10);
    memset(bus().output_value, 0, sizeof bus().output_value);
    bus().unit_type = 0;
    bus().unit_state = 0;
    Post(ask);
    Run(12000, Job_Of(ask));
    bus() = held;
    unit().lost = 0;
    unit().takes = 1;
    Run(30000, Job_Of(ask));
    EXPECT_TRUE(Held(ask)) << ask;
    EXPECT_FALSE(Owed(ask)) << ask;
    EXPECT_EQ(Events(), events_at_start) << ask << ": " << Last_Event();
    EXPECT_EQ(Note(ask), 0) << ask;
  }
}

// How a unit that answers again treats the change: it takes none of three
// sends, or it set a value of its own meanwhile. Either way the change is
// given up, told once in the event log and by the page's note, the unit's
// value stands, and nothing more is sent.
TEST_F(SentChanges, ChangesTheUnitDoesNotTakeAreGivenUpAndTold) {
  struct Case {
    Ask ask;
    bool own;             // the unit sets a value of its own while silent
    int sends;            // sends the unit answers in all
    const char* event;
  };
  const Case cases[] = {
      {ASK_SWITCH_ON, false, 3, "Unit 1 (IO-1): output 1 did not take 1; it holds 0"},
      {ASK_SET_POINT_30, false, 3, "Unit 1 (IO-1): output 2 did not take 30; it holds 25"},
      {ASK_SET_POINT_30, true, 0, "Unit 1 (IO-1): output 2 was set to 27 at the unit; 30 sent is given up"},
      {ASK_NAME, false, 3, "Unit 1 (IO-1): the name Renamed was not taken"},
      {ASK_NAME, true, 0, "Unit 1 (Pump-7): named at the unit; the name Renamed sent is given up"},
  };
  for (const Case& c : cases) {
    SetUp();
    unit().silent = 1;
    Post(c.ask);
    Run(12000, Job_Of(c.ask));
    if (c.own && c.ask == ASK_NAME) memcpy(bus().name, "Pump-7    ", 10);
    if (c.own && c.ask != ASK_NAME) bus().output_value[1] = 27;
    unit().silent = 0;
    Run(60000, Job_Of(c.ask));
    EXPECT_EQ(unit().answers[Job_Of(c.ask)], static_cast<uint32_t>(c.sends)) << c.event;
    EXPECT_EQ(Events(), events_at_start + 1) << c.event;
    EXPECT_EQ(Last_Event(), c.event);
    EXPECT_EQ(Note(c.ask), 1) << c.event;
    EXPECT_FALSE(Owed(c.ask)) << c.event;
    if (c.ask == ASK_NAME) {
      EXPECT_EQ(st().name_locked, 0) << c.event;
      EXPECT_STREQ(st().name, c.own ? "Pump-7    " : "IO-1      ") << c.event;
    } else {
      EXPECT_EQ(st().output_value[c.ask], c.ask == ASK_SWITCH_ON ? 0 : c.own ? 108 : 100) << c.event;
    }
  }
}

// A unit that stays silent keeps the change owed, whatever the time: one
// send, no more, and nothing given up.
TEST_F(SentChanges, SilenceAloneNeverGivesUp) {
  unit().silent = 1;
  Post(ASK_SET_POINT_30);
  const Seen seen = Run(300000, BUS_CMD_SEND_OUTPUTS);
  EXPECT_EQ(seen.jobs, 1);
  EXPECT_TRUE(Owed(ASK_SET_POINT_30));
  EXPECT_EQ(Events(), events_at_start);
  EXPECT_EQ(Note(ASK_SET_POINT_30), 0);
}

// The note of a change given up stays until that output's next change.
TEST_F(SentChanges, NoteStaysUntilTheNextChange) {
  Post(ASK_SWITCH_ON);
  Run(60000, BUS_CMD_SEND_OUTPUTS);
  ASSERT_EQ(Note(ASK_SWITCH_ON), 1);
  Post(ASK_SET_POINT_30);
  unit().takes = 1;
  Run(10000, BUS_CMD_SEND_OUTPUTS);
  EXPECT_TRUE(Held(ASK_SET_POINT_30));
  EXPECT_EQ(Note(ASK_SWITCH_ON), 1) << "another output's change";
  Post(ASK_SWITCH_ON);
  Run(10000, BUS_CMD_SEND_OUTPUTS);
  EXPECT_TRUE(Held(ASK_SWITCH_ON));
  EXPECT_EQ(Note(ASK_SWITCH_ON), 0);
}

}  // namespace
