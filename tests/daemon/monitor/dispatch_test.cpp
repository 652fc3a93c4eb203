// The change dispatcher and the unit-state reports.
#include <gtest/gtest.h>

#include <cstring>

#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/dispatch.h"
#include "daemon/monitor/unit_cycle.h"
#include "tests/daemon/monitor/unit_cycle_doubles.h"
#include "tests/daemon/monitor/unit_driver.h"

namespace {

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    Driver_Start();
    Reset_Calls();
    // Clears the status-change list so that newest starts at 0 and counts the entries each test
    // adds.
    memset(&nrv_work.status_change_list, 0, sizeof nrv_work.status_change_list);
  }
  // An I/O unit in state ok whose messages report everywhere.
  static void Configure_Unit(int unit, uint8_t messages) {
    UnitConfig& config = nrv_work.unit_config[unit];
    config.unit_type = 2;
    config.message_count = messages;
    for (int j = 0; j < messages; j++) {
      config.relay_flag[j] = config.buzzer_flag[j] = 1;
      memset(config.report_flag[j], 1, 4);
      nrv_work.unit_status[unit].message_status[j] = MSG_STATUS_OK;
    }
    nrv_work.unit_status[unit].unit_state = UNIT_STATE_OK;
  }
  // After the list is cleared, the newest index doubles as the number of entries written, and
  // Newest reads the entry at that index.
  static int Changes() { return nrv_work.status_change_list.newest; }
  static const StatusChange& Newest() { return nrv_work.status_change_list.entries[Changes()]; }
};

// The first dispatch sets no alarm, trap or list entry, yet LED, relay and overall state already
// follow the high message.
TEST_F(Dispatch, TheFirstDispatchOnlyRecordsTheStates) {
  Configure_Unit(0, 3);
  nrv_work.unit_status[0].message_status[1] = MSG_STATUS_HIGH;
  Dispatch_Message_Changes();
  EXPECT_EQ(calls.alarm_updates, 0);
  EXPECT_EQ(calls.traps, 0);
  EXPECT_EQ(Changes(), 0);
  EXPECT_EQ(nrv_work.system_state.overall_state, 2);
  EXPECT_EQ(last_message_status[0][1], MSG_STATUS_HIGH);
  EXPECT_EQ(unit_led_level, 4) << "the outputs follow at once";
  EXPECT_EQ(unit_relay_request, 1);
}

// One baseline dispatch and a counter reset leave exactly one change to report. The alarm source
// is the unit (1), while the list entry's source is unit + 1 (2).
TEST_F(Dispatch, AChangedMessageGoesEverywhereOnce) {
  Configure_Unit(1, 4);
  Dispatch_Message_Changes();
  Reset_Calls();
  nrv_work.unit_status[1].message_status[2] = MSG_STATUS_HIGH;
  Dispatch_Message_Changes();
  EXPECT_EQ(calls.combinations, 1);
  EXPECT_EQ(calls.alarm_updates, 1);
  EXPECT_EQ(calls.last_alarm.source, 1);
  EXPECT_EQ(calls.last_alarm.index, 2);
  EXPECT_EQ(calls.last_alarm.status, MSG_STATUS_HIGH);
  EXPECT_EQ(calls.trap_kind[2], 4) << "one trap per receiver, kind unit + 1";
  ASSERT_EQ(Changes(), 1);
  EXPECT_EQ(Newest().source, 2);
  EXPECT_EQ(Newest().index, 2);
  EXPECT_EQ(Newest().state, MSG_STATUS_HIGH);
  EXPECT_EQ(nrv_work.unit_status[1].summary, 3);
  Dispatch_Message_Changes();
  EXPECT_EQ(calls.alarm_updates, 1) << "an unchanged status is not reported again";
  EXPECT_EQ(Changes(), 1);
}

// Of the four trap receivers, report flags turn off 0 and 3 and the schedule turns off 1, leaving
// receiver 2. Report flag 3 also decides the list entry.
TEST_F(Dispatch, ReportFlagsAndSchedulesChooseTheReceivers) {
  Configure_Unit(0, 1);
  UnitConfig& config = nrv_work.unit_config[0];
  config.report_flag[0][0] = 0;
  config.report_flag[0][3] = 0;  // no trap 3 and no status-change entry
  schedule_allows[1] = 0;
  Dispatch_Message_Changes();
  nrv_work.unit_status[0].message_status[0] = MSG_STATUS_ALARM;
  Dispatch_Message_Changes();
  EXPECT_EQ(calls.traps, 1) << "receiver 2 only";
  EXPECT_EQ(Changes(), 0);
  EXPECT_EQ(calls.alarm_updates, 1) << "the alarm list does not depend on the flags";
}

// Setting the last status to MSG_STATUS_RESEND makes the next dispatch trap all four receivers,
// with no alarm update or list entry. The last status is then set back to the real one.
TEST_F(Dispatch, AResendSendsTrapsWithoutListEntries) {
  Configure_Unit(0, 2);
  nrv_work.unit_status[0].message_status[0] = MSG_STATUS_ALARM;
  Dispatch_Message_Changes();
  last_message_status[0][0] = MSG_STATUS_RESEND;
  Dispatch_Message_Changes();
  EXPECT_EQ(calls.traps, 4);
  EXPECT_EQ(calls.alarm_updates, 0);
  EXPECT_EQ(Changes(), 0);
  EXPECT_EQ(last_message_status[0][0], MSG_STATUS_ALARM);
}

// The force mark makes an unchanged message report once, and dispatch clears it.
TEST_F(Dispatch, AForcedMessageIsReportedAgainAndTheMarkCleared) {
  Configure_Unit(0, 1);
  Dispatch_Message_Changes();
  nrv_work.unit_status[0].message_force[0] = 1;
  Dispatch_Message_Changes();
  EXPECT_EQ(calls.alarm_updates, 1);
  EXPECT_EQ(nrv_work.unit_status[0].message_force[0], 0);
}

// Unit type 1 produces neither alarm updates nor traps, even when a message changes.
TEST_F(Dispatch, UnconfiguredUnitsReportNothing) {
  Configure_Unit(0, 1);
  nrv_work.unit_config[0].unit_type = 1;
  Dispatch_Message_Changes();
  nrv_work.unit_status[0].message_status[0] = MSG_STATUS_ALARM;
  Dispatch_Message_Changes();
  EXPECT_EQ(calls.alarm_updates, 0);
  EXPECT_EQ(calls.traps, 0);
}

TEST_F(Dispatch, TheWorstMessageSetsLedBuzzerAndRelay) {
  struct Case {
    const char* name;
    uint8_t status[2];
    uint8_t unit_state, no_warning_relay, no_unit_relay;
    uint8_t worst, led, buzzer, relay, summary;
  };
  const Case cases[] = {
      {"all ok", {4, 4}, 1, 0, 0, 1, 2, 0, 0, 1},
      {"alarm", {5, 4}, 1, 0, 0, 3, 4, 2, 1, 3},
      {"timeout", {3, 4}, 1, 0, 0, 3, 4, 2, 1, 3},
      {"warning", {6, 4}, 1, 0, 0, 2, 3, 1, 1, 2},
      {"warning, relay only for alarms", {6, 4}, 1, 1, 0, 2, 3, 1, 0, 2},
      {"link quality", {22, 4}, 1, 0, 0, 2, 3, 1, 1, 2},
      {"code 11 warns without the buzzer", {11, 4}, 1, 0, 0, 2, 3, 0, 1, 2},
      {"alarm beats warning", {6, 8}, 1, 0, 0, 3, 4, 2, 1, 3},
      {"lost unit", {4, 4}, 5, 0, 0, 7, 5, 3, 1, 7},
      {"lost unit without relay", {4, 4}, 5, 0, 1, 7, 5, 3, 0, 7},
      {"new unit", {4, 4}, 3, 0, 0, 7, 5, 3, 1, 7},
      {"absent unit is no fault", {4, 4}, 7, 0, 0, 1, 2, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case restarts the driver, and the first dispatch after a start already sets the
    // outputs, so one dispatch per case suffices. For example, a lost unit (state 5) gives worst 7
    // whatever its messages hold, and GS_OPTION_UNIT_NO_RELAY then drops only the relay.
    Driver_Start();
    Configure_Unit(2, 2);
    UnitStatus& status = nrv_work.unit_status[2];
    status.message_status[0] = c.status[0];
    status.message_status[1] = c.status[1];
    status.unit_state = c.unit_state;
    nrv_work.system_state.alarmrelay_no_warning = c.no_warning_relay;
    nrv_work.general_settings.option_bits = c.no_unit_relay ? GS_OPTION_UNIT_NO_RELAY : 0;
    Dispatch_Message_Changes();
    EXPECT_EQ(unit_worst_state, c.worst);
    EXPECT_EQ(unit_led_level, c.led);
    EXPECT_EQ(unit_buzzer_level, c.buzzer);
    EXPECT_EQ(unit_relay_request, c.relay);
    EXPECT_EQ(status.summary, c.summary);
  }
}

// Message 1 has its buzzer flag cleared, so its warning takes back the relay acknowledgement but
// leaves the buzzer silenced. An unchanged ok message takes back neither.
TEST_F(Dispatch, ANewNonOkMessageTakesBackTheAcknowledgement) {
  Configure_Unit(0, 2);
  nrv_work.unit_config[0].buzzer_flag[1] = 0;
  Dispatch_Message_Changes();
  relay_acknowledged = buzzer_silenced = 1;
  nrv_work.unit_status[0].message_status[0] = MSG_STATUS_OK;  // unchanged
  Dispatch_Message_Changes();
  EXPECT_EQ(relay_acknowledged, 1);
  nrv_work.unit_status[0].message_status[1] = MSG_STATUS_WARNING;  // relay flag only
  Dispatch_Message_Changes();
  EXPECT_EQ(relay_acknowledged, 0);
  EXPECT_EQ(buzzer_silenced, 1);
}

// A ping alarm gives overall state 4 with a list entry; a down link then gives 3 even while the
// ping alarm stays set.
TEST_F(Dispatch, OverallStateFollowsLinkAndPing) {
  Dispatch_Message_Changes();
  nrv_work.system_state.ping_alarm = 1;
  Dispatch_Message_Changes();
  EXPECT_EQ(nrv_work.system_state.overall_state, 4);
  EXPECT_EQ(Newest().source, STATUS_SOURCE_OVERALL);
  EXPECT_EQ(Newest().state, 4);
  nrv_work.system_state.link_state = 1;
  Dispatch_Message_Changes();
  EXPECT_EQ(nrv_work.system_state.overall_state, 3) << "a down link comes first";
  EXPECT_EQ(calls.last_alarm.source, STATUS_SOURCE_OVERALL);
  EXPECT_EQ(calls.last_alarm.status, 3);
}

// Unit states map to sources with offsets: the trap kind and the list source are unit + 5, and the
// alarm source is unit + 4. The forced call adds 16 traps, four for each of the four units.
TEST_F(Dispatch, UnitStateChangesAreReportedAfterTheFirstCall) {
  Report_Unit_State_Changes(0);  // start: every unit absent, nothing reported
  EXPECT_EQ(calls.traps, 0);
  nrv_work.unit_status[3].unit_state = UNIT_STATE_OK;
  Report_Unit_State_Changes(0);
  EXPECT_EQ(calls.trap_kind[3 + 5], 4);
  EXPECT_EQ(calls.syslog_unit_states, 1);
  EXPECT_EQ(calls.last_alarm.source, 3 + 4);
  EXPECT_EQ(calls.last_alarm.status, UNIT_STATE_OK);
  ASSERT_EQ(Changes(), 1);
  EXPECT_EQ(Newest().source, 3 + 5);
  Report_Unit_State_Changes(1);
  EXPECT_EQ(calls.traps, 4 + 16) << "forced: every unit's traps again";
  EXPECT_EQ(Changes(), 1) << "but no list entries";
}

// Only the supply unit whose state changed to 7 has its alarms removed.
TEST_F(Dispatch, AnAbsentSupplyUnitTakesItsAlarmsAway) {
  nrv_work.system_state.supply_state[0] = 1;
  nrv_work.system_state.supply_state[1] = 7;
  Report_Unit_State_Changes(0);
  EXPECT_EQ(calls.supply_removals[0] + calls.supply_removals[1], 0) << "not on the first call";
  nrv_work.system_state.supply_state[0] = 7;
  Report_Unit_State_Changes(0);
  EXPECT_EQ(calls.supply_removals[0], 1);
  EXPECT_EQ(calls.supply_removals[1], 0) << "only the unit that went absent";
  EXPECT_EQ(calls.removals[9], 0) << "not every voltage alarm";
}

// Fifty transfers in 5000 ms means one pass every 100 ms, against four message blocks.
TEST_F(Dispatch, DispatchRunsOncePerSecondInTheCycle) {
  Driver_Run_Ms(5000);
  EXPECT_EQ(calls.message_blocks, 4);
  EXPECT_EQ(calls.transfers, 50) << "the transfer runs every pass";
}

}  // namespace
