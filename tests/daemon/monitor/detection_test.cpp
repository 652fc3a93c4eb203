// Unit detection: what examines a unit, and what an examined unit gets.
#include <gtest/gtest.h>

#include <cstring>

#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/records/transfer_files.h"
#include "daemon/monitor/detection.h"
#include "daemon/monitor/supply_monitor.h"
#include "daemon/monitor/panel.h"
#include "daemon/monitor/unit_cycle.h"
#include "tests/daemon/monitor/unit_cycle_doubles.h"
#include "tests/daemon/monitor/unit_driver.h"

namespace {

class Detection : public ::testing::Test {
 protected:
  // Driver_Start runs before Reset_Calls, so every count a test checks begins at zero once the
  // driver is up; the panel key starts released so each test decides when a hold begins.
  void SetUp() override {
    Driver_Start();
    Reset_Calls();
    panel_key = 0;
  }
  // The bus image of a completely identified unit.
  static void Bus_Unit(int unit, uint8_t type, uint8_t bus_state, int32_t serial = 1234) {
    // Sets all three received parts, which the changed-unit tests depend on: with only
    // BUS_PART_IDENT, or none, a waiting re-detection does not set the unit up.
    BusStatus& bus = nrv_work.bus_status[unit];
    bus.unit_type = type;
    bus.unit_state = bus_state;
    bus.serial = serial;
    bus.version = 0x21;
    bus.value_count = 2;
    bus.received_parts = BUS_PART_IDENT | BUS_PART_VALUES | BUS_PART_OUTPUTS;
  }
  // Sums the reset counts of units 0 to 3, so one re-detection of all four units reads as 4.
  static int Resets() { return calls.reset_unit[0] + calls.reset_unit[1] + calls.reset_unit[2] + calls.reset_unit[3]; }
};

// Traces the hold: with all units absent the key goes down at 500 ms, no reset comes at 2000 ms of
// hold, and all four come by 2200 ms. Five more seconds add none, and a new hold needs a release
// in between.
TEST_F(Detection, HoldingThePanelKeyRedetectsEveryUnitOncePerHold) {
  for (BusStatus& bus : nrv_work.bus_status) bus.unit_state = UNIT_STATE_ABSENT;
  Driver_Run_Ms(500);
  panel_key = 1;
  Driver_Run_Ms(2000);
  EXPECT_EQ(Resets(), 0) << "not before 2 s";
  Driver_Run_Ms(200);
  EXPECT_EQ(Resets(), 4) << "every absent unit is reset";
  Driver_Run_Ms(5000);
  EXPECT_EQ(Resets(), 4) << "holding on does not repeat it";
  panel_key = 0;
  // One pass with the key up ends the hold, so the next press counts as a new hold with its own 2
  // s wait.
  Driver_Pass();
  panel_key = 1;
  Driver_Run_Ms(1000);
  EXPECT_EQ(Resets(), 4) << "a short press re-detects nothing";
  // The second hold now lasts 1000 + 1500 = 2500 ms, past the 2 s mark, so four more resets bring
  // the sum to 8.
  Driver_Run_Ms(1500);
  EXPECT_EQ(Resets(), 8);
}

// A unit whose stored state was left as Driver_Start set it is reset when the bus reports it new;
// it gets no defaults, so its configured serial stays 0.
TEST_F(Detection, AUnitSeenAtStartIsResetNotGivenDefaults) {
  Bus_Unit(0, 4, UNIT_STATE_BUS_NEW);
  Driver_Pass();
  EXPECT_EQ(calls.reset_unit[0], 1);
  EXPECT_EQ(calls.set_unit_defaults[0], 0);
  EXPECT_EQ(nrv_work.unit_config[0].serial, 0u);
  // detect_done[0] set to 1 is the mark the next 3000 ms of passes are checked against.
  EXPECT_EQ(detect_done[0], 1);
  Driver_Run_Ms(3000);
  EXPECT_EQ(calls.reset_unit[0], 1) << "handled once while the bus keeps reporting it new";
}

// When the stored state is already UNIT_STATE_NEW, one pass copies serial and version from the bus
// image, sets the clear request, marks the settings changed and saved, arms the quit import and
// counts the active inputs.
TEST_F(Detection, ANewUnitGetsItsDefaultsIdentityAndAQuery) {
  nrv_work.unit_status[1].unit_state = UNIT_STATE_NEW;
  Bus_Unit(1, 4, UNIT_STATE_BUS_NEW, 777);
  Driver_Pass();
  EXPECT_EQ(calls.set_unit_defaults[1], 1);
  EXPECT_EQ(calls.reset_unit[1], 0);
  EXPECT_EQ(nrv_work.unit_config[1].serial, 777u);
  EXPECT_EQ(nrv_work.unit_config[1].version, 0x21);
  EXPECT_EQ(nrv_work.unit_status[1].clear_request, 1);
  EXPECT_EQ(Save_Changed, 1);
  EXPECT_EQ(nrv_work.general_settings.changed, 1);
  EXPECT_EQ(quit_import_armed, 1);
  EXPECT_EQ(calls.active_inputs, 1);
  bool queried = false;
  // The query goes out through the unit's handshake and is later overwritten by other commands, so
  // the loop stops at the first pass that shows BUS_CMD_SEND_Q, giving up after 40 passes.
  for (int n = 0; n < 40 && !queried; n++) {
    Driver_Pass();
    queried = nrv_work.bus_command[1].handshake_command == BUS_CMD_SEND_Q;
  }
  EXPECT_TRUE(queried);
}

// Bus type 15 takes the serial from the bus but no set_unit_defaults call, unlike type 4 in the
// test above.
TEST_F(Detection, ANewRackControllerGetsNoDefaults) {
  nrv_work.unit_status[2].unit_state = UNIT_STATE_NEW;
  Bus_Unit(2, 15, UNIT_STATE_BUS_NEW, 99);
  Driver_Pass();
  EXPECT_EQ(calls.set_unit_defaults[2], 0);
  EXPECT_EQ(nrv_work.unit_config[2].serial, 99u);
}

TEST_F(Detection, AChangedUnitIsSetUpAfreshOnlyOnceIdentified) {
  // No fetch: the unit state stays as set here.
  bus_responder[0].silent = 1;
  // One pass first puts unit 0's handshake on a fetch the silent responder never answers.
  Driver_Pass();
  nrv_work.unit_status[0].unit_state = UNIT_STATE_CHANGED;
  Bus_Unit(0, 5, UNIT_STATE_OK, 4242);
  nrv_work.bus_status[0].received_parts = BUS_PART_IDENT;
  // The command sits in client slot 3; Take_Client_Command takes it on a later pass, and nothing
  // writes a second command below.
  driver_segment->client_slots[3].client_command = CLIENT_CMD_REDETECT;
  Driver_Run_Ms(1000);
  EXPECT_EQ(calls.reset_unit[0], 0) << "identification not complete";
  EXPECT_EQ(calls.set_unit_defaults[0], 0);
  EXPECT_EQ(calls.combination_saves, 0);

  // The request waited: no second one is needed.
  nrv_work.bus_status[0].received_parts = BUS_PART_IDENT | BUS_PART_VALUES | BUS_PART_OUTPUTS;
  // A single pass is enough once all parts are present: reset, defaults, type and serial follow,
  // and only unit 0's combinations are set to defaults and saved once.
  Driver_Pass();
  EXPECT_EQ(calls.reset_unit[0], 1);
  EXPECT_EQ(calls.set_unit_defaults[0], 1);
  EXPECT_EQ(nrv_work.unit_config[0].unit_type, 5);
  EXPECT_EQ(nrv_work.unit_config[0].serial, 4242u);
  // Its combinations start afresh too, and only its own.
  EXPECT_EQ(calls.combination_defaults[0], 1);
  EXPECT_EQ(calls.combination_defaults[1] + calls.combination_defaults[2] + calls.combination_defaults[3], 0);
  EXPECT_EQ(calls.combination_saves, 1);
}

// A re-detection of a changed or new unit that the bus has not identified
// completely waits for the identification; one whose unit meanwhile became
// something else (lost, in service) has nothing left to set up.
TEST_F(Detection, ARedetectionWaitsForTheIdentificationWhileTheUnitStaysChangedOrNew) {
  // state_meanwhile is applied for exactly one pass while the identification is still missing;
  // resets and defaults are the counts expected after it completes.
  struct Case {
    const char* name;
    uint8_t state;
    uint8_t command;
    uint8_t state_meanwhile;  // 0: unchanged
    int resets;
    int defaults;
  };
  const Case cases[] = {
      {"changed, re-detected", UNIT_STATE_CHANGED, CLIENT_CMD_REDETECT, 0, 1, 1},
      {"changed, cleared by the administrator", UNIT_STATE_CHANGED, CLIENT_CMD_CLEAR_BY_ADMIN, 0, 1, 1},
      {"new", UNIT_STATE_NEW, CLIENT_CMD_REDETECT, 0, 0, 1},
      {"changed, then lost", UNIT_STATE_CHANGED, CLIENT_CMD_REDETECT, UNIT_STATE_LOST, 0, 0},
      {"new, then in service", UNIT_STATE_NEW, CLIENT_CMD_REDETECT, UNIT_STATE_OK, 0, 0},
  };
  // All cases run in one test body, so each restarts the driver and clears the counts before its
  // own setup.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Driver_Start();
    Reset_Calls();
    bus_responder[1].silent = 1;
    nrv_work.unit_status[1].unit_state = c.state;
    Bus_Unit(1, 9, UNIT_STATE_OK, 3101);
    // No received parts: the identification is incomplete, and the silent responder brings no
    // fetch to change that.
    nrv_work.bus_status[1].received_parts = 0;
    driver_segment->client_slots[3].client_command = c.command;
    Driver_Run_Ms(1000);
    EXPECT_EQ(calls.reset_unit[1] + calls.set_unit_defaults[1], 0) << "not before the identification";
    // The unit spends one pass in the other state and is then put back. The expected 0 and 0 show
    // that this single pass dropped the waiting request, even though the state is restored before
    // the identification completes.
    if (c.state_meanwhile) {
      nrv_work.unit_status[1].unit_state = c.state_meanwhile;
      Driver_Pass();
      nrv_work.unit_status[1].unit_state = c.state;
    }
    nrv_work.bus_status[1].received_parts = BUS_PART_IDENT | BUS_PART_VALUES | BUS_PART_OUTPUTS;
    Driver_Run_Ms(1000);
    EXPECT_EQ(calls.reset_unit[1], c.resets);
    EXPECT_EQ(calls.set_unit_defaults[1], c.defaults);
    // The serial is copied only together with the defaults: 3101 in the first three cases and 0 in
    // the last two.
    EXPECT_EQ(nrv_work.unit_config[1].serial, c.defaults ? 3101u : 0u);
  }
}

TEST_F(Detection, AFaultyUnitIsResetUnlessItsKindReportsItsOwnFaults) {
  struct Case {
    uint8_t bus_type;
    int resets;
  };
  // Each case restarts the driver. An administrator's clear of a unit in UNIT_STATE_2 resets bus
  // types 2 and 4 once and types 6, 11 and 21 not at all.
  for (const Case& c : {Case{2, 1}, Case{4, 1}, Case{6, 0}, Case{11, 0}, Case{21, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.bus_type));
    Driver_Start();
    Reset_Calls();
    nrv_work.unit_status[3].unit_state = UNIT_STATE_2;
    Bus_Unit(3, c.bus_type, UNIT_STATE_OK);
    driver_segment->client_slots[0].client_command = CLIENT_CMD_CLEAR_BY_ADMIN;
    Driver_Pass();
    EXPECT_EQ(calls.reset_unit[3], c.resets);
    EXPECT_EQ(supply_recheck, 1) << "every examined unit asks the supply monitor again";
  }
}

// Called directly: each call returns the command of the lowest-numbered slot that holds one and
// clears that slot only. Slot 3 goes before slot 5, and a third call finds none.
TEST_F(Detection, ClientCommandsAreTakenOneAPassInSlotOrder) {
  driver_segment->client_slots[3].client_command = CLIENT_CMD_RESEND;
  driver_segment->client_slots[5].client_command = CLIENT_CMD_REDETECT;
  EXPECT_EQ(Take_Client_Command(), CLIENT_CMD_RESEND);
  EXPECT_EQ(driver_segment->client_slots[3].client_command, 0);
  EXPECT_EQ(driver_segment->client_slots[5].client_command, CLIENT_CMD_REDETECT);
  EXPECT_EQ(Take_Client_Command(), CLIENT_CMD_REDETECT);
  EXPECT_EQ(Take_Client_Command(), CLIENT_CMD_NONE);
}

TEST_F(Detection, UserRightsDecideWhichUnitsAUserClears) {
  // User slot 3 (index 2) may change unit 1 only: bit 8 * 1 + 1.
  nrv_work.user_table.unit_rights[2] = 1u << 9;
  // Only unit 1 is allowed for user index 2, and user index 16 is refused for any unit.
  for (int unit = 0; unit < 4; unit++) EXPECT_EQ(User_May_Change_Unit(unit, 2), unit == 1) << unit;
  EXPECT_EQ(User_May_Change_Unit(1, 16), 0) << "no user slot 17 in the rights table";
  for (int unit = 0; unit < 4; unit++) nrv_work.unit_status[unit].clear_request = 0;
  // The user index is added to CLIENT_CMD_CLEAR_BY_USER. Only unit 1, the one that user's rights
  // allow, gets a clear request.
  driver_segment->client_slots[3].client_command = CLIENT_CMD_CLEAR_BY_USER + 2;
  Driver_Pass();
  for (int unit = 0; unit < 4; unit++)
    EXPECT_EQ(nrv_work.unit_status[unit].clear_request, unit == 1) << unit;
  EXPECT_EQ(Resets(), 0) << "a user's clear examines no unit";
}

TEST_F(Detection, ResendMarksOnlyAlarmAndWarningMessages) {
  UnitConfig& config = nrv_work.unit_config[0];
  config.unit_type = 2;
  config.message_count = 10;
  // The states are ordered so that the seven expected to be marked come first, making the check j
  // < 7. The last three, 3, 4 and 19, keep their stored value.
  const uint8_t states[10] = {5, 6, 7, 8, 11, 12, 22, 3, 4, 19};
  for (int j = 0; j < 10; j++) nrv_work.unit_status[0].message_status[j] = states[j];
  for (int j = 0; j < 10; j++) last_message_status[0][j] = states[j];
  Request_Message_Resend();
  for (int j = 0; j < 10; j++)
    EXPECT_EQ(last_message_status[0][j] == MSG_STATUS_RESEND, j < 7) << static_cast<int>(states[j]);
}

// A message count of 250 is more than the arrays hold. Unit_Message_Count gives 60, and the resend
// still marks index 59, the last slot.
TEST_F(Detection, AMessageCountFromTheFileIsHeldToTheArrays) {
  nrv_work.unit_config[0].message_count = 250;
  // Fills every message status with 5, a state the test above shows being marked for resend.
  memset(nrv_work.unit_status[0].message_status, 5, sizeof nrv_work.unit_status[0].message_status);
  Request_Message_Resend();  // ASan would see a loop past 60
  EXPECT_EQ(last_message_status[0][59], MSG_STATUS_RESEND);
  EXPECT_EQ(Unit_Message_Count(0), 60);
}

}  // namespace
