// The door machines block by block on a fake 1000 ms clock, with the
// segment in process memory: an access unit with a door contact, lock
// feedback, open button and code reader on door 1, its lock on output 0.
#include <gtest/gtest.h>

#include <cstring>

#include "common/shm.h"
#include "common/shm_field.h"
#include "daemon/access/access_codes.h"
#include "daemon/access/door_control.h"
#include "daemon/core/shared_copy.h"
#include "daemon/core/time_base.h"
#include "daemon/monitor/panel.h"

namespace {

constexpr uint8_t CONTACT_OPEN = 5, CONTACT_CLOSED = 4;

class DoorControl : public ::testing::Test {
 protected:
  void SetUp() override {
    static SharedSegment segment;
    memset(&segment, 0, sizeof segment);
    memset(&nrv_work, 0, sizeof nrv_work);
    shared_segment = &segment;
    now = 100000;
    Save_Changed = 0;
    door_open_beep = 0;
    Reset_Door_Control();
    Reset_Access_State();
    Access_Unit(0, 4);
  }
  void TearDown() override { shared_segment = nullptr; }

  UnitStatus& st(int u = 0) { return nrv_work.unit_status[u]; }
  UnitConfig& cfg(int u = 0) { return nrv_work.unit_config[u]; }
  SetRequest& req(int u, int slot) { return shared_segment->set_requests[u][slot]; }

  // Door 1: contact slot 0, lock feedback slot 1, button slot 2, reader 6;
  // the lock output 0 of the given kind; door 2 has nothing.
  void Access_Unit(int u, uint8_t lock_kind) {
    cfg(u).unit_type = 3;
    cfg(u).sensor_type[0] = 4;
    cfg(u).sensor_type[1] = 15;
    cfg(u).sensor_type[2] = 14;
    cfg(u).sensor_type[6] = 20;
    cfg(u).output_switch[0] = 1;
    cfg(u).output_time[0] = 5;
    st(u).sensor_count = 8;
    st(u).output_count = 1;
    st(u).output_type[0] = lock_kind;
    memset(st(u).message_status, 1, sizeof st(u).message_status);
    Door(CONTACT_CLOSED, CONTACT_CLOSED);
  }
  void Door(uint8_t contact, uint8_t lock) {
    st().sensor_state[0] = contact;
    st().sensor_state[1] = lock;
  }
  // One 1000 ms block; the unit reports its lock output as locked once the
  // lock command went out.
  void Block(int n = 1) {
    for (int i = 0; i < n; i++) {
      now += 1000;
      Run_Door_Control();
    }
  }
  uint8_t Lock_Command() { return Shm_Take_Byte(&req(0, SLOT_DAEMON).output_request[0]); }
  // Runs blocks until a lock command goes out (at most max blocks).
  uint8_t Next_Lock_Command(int max) {
    for (int i = 0; i < max; i++) {
      Block();
      if (uint8_t command = Lock_Command()) return command;
    }
    return 0;
  }
  // Closed and locked: the lock went out and the unit confirmed it.
  void Lock_Door() {
    // Closed, then the lock feedback held for more than 3 s.
    ASSERT_EQ(Next_Lock_Command(8), 2) << "kind 4 locks with 2";
    st().output_state[0] = 8;
    Block();
    ASSERT_EQ(door_machines[0][0].door_state, DOOR_LOCKED);
    ASSERT_EQ(st().message_status[0], 13);
  }
};

TEST_F(DoorControl, ADoorWithoutSensorsKeepsBothMessagesOffAndSendsNothing) {
  cfg().sensor_type[0] = 0;  // no door contact
  Block(40);
  EXPECT_EQ(st().message_status[0], 1);
  EXPECT_EQ(st().message_status[1], 1);
  EXPECT_EQ(Lock_Command(), 0);
  // Door 2 has neither: nothing is written for a missing lock slot.
  for (uint8_t b : req(0, SLOT_DAEMON).output_request) EXPECT_EQ(b, 0);
}

TEST_F(DoorControl, ACodeOpensTheLockedDoorForItsOpenTimeThenItLocksAgain) {
  Lock_Door();
  st().sensor_state[6] = READER_GRANTED;
  Block();
  EXPECT_EQ(door_machines[0][0].lock_state, LOCK_OPEN);
  EXPECT_EQ(door_open_beep, 1);
  EXPECT_EQ(st().message_status[1], LOCK_REASON_CODE);
  EXPECT_EQ(req(0, 5).page_bytes[1], 1) << "door event for outside clients";
  st().sensor_state[6] = READER_IDLE;
  Block();
  EXPECT_EQ(Lock_Command(), 1) << "kind 4 unlocks with 1";
  st().output_state[0] = 1;
  Block(5);
  EXPECT_EQ(door_machines[0][0].lock_state, LOCK_LOCKED);
  Block(5);
  EXPECT_EQ(Lock_Command(), 2);
}

TEST_F(DoorControl, ACodeWithoutTheOpenSwitchShowsDeniedForTwentySeconds) {
  cfg().output_switch[0] = 0;
  Lock_Door();
  st().sensor_state[6] = READER_GRANTED;
  Block();
  EXPECT_EQ(st().message_status[1], 19);
  EXPECT_EQ(door_machines[0][0].lock_state, LOCK_LOCKED);
  st().sensor_state[6] = READER_IDLE;
  Block(20);
  EXPECT_EQ(st().message_status[1], 19);
  Block();
  EXPECT_EQ(st().message_status[1], 4);
}

TEST_F(DoorControl, WebRequestsUnlockForGoodAndLockAgain) {
  Lock_Door();
  Shm_Put_Byte(&req(0, SLOT_CGI).door_request[0], 3);
  Block();
  EXPECT_EQ(door_machines[0][0].lock_state, LOCK_UNLOCKED);
  EXPECT_EQ(st().door_state[0], 3);
  EXPECT_EQ(st().output_flag[0], 3);
  EXPECT_EQ(door_lock_mode[0][0], 3);
  EXPECT_EQ(req(0, SLOT_CGI).door_request[0], 0) << "request taken";
  // The lock mode survives the machines' restart when the sensor goes.
  st().output_type[0] = 1;
  Block();
  st().output_type[0] = 4;
  Block(2);
  EXPECT_EQ(door_machines[0][0].lock_state, LOCK_UNLOCKED);
  Shm_Put_Byte(&req(0, SLOT_CGI).door_request[0], 2);
  Block();
  EXPECT_EQ(door_machines[0][0].lock_state, LOCK_LOCKED);
  EXPECT_EQ(st().door_state[0], 2);
}

TEST_F(DoorControl, UnlockingFromOpenIsReportedLikeEveryUnlock) {
  Lock_Door();
  Shm_Put_Byte(&req(0, SLOT_CGI).door_request[0], 4);
  Block();
  ASSERT_EQ(door_machines[0][0].lock_state, LOCK_OPEN);
  req(0, 5).page_bytes[1] = 0;
  st().message_force[1] = 0;
  Shm_Put_Byte(reinterpret_cast<uint8_t*>(&req(0, SLOT_SNMP)) + 160, 3);  // +160 + lock slot 0
  Block();
  EXPECT_EQ(door_machines[0][0].lock_state, LOCK_UNLOCKED);
  EXPECT_EQ(door_machines[0][0].lock_reason, LOCK_REASON_SNMP);
  EXPECT_EQ(st().message_force[1], 1);
  EXPECT_EQ(req(0, 5).page_bytes[1], 1);
  EXPECT_EQ(req(0, 7).page_bytes[1], 1);
}

TEST_F(DoorControl, KindTwelveOpensForAtMostThirtySecondsThroughRelease) {
  st().output_type[0] = 12;
  cfg().output_time[0] = 100;
  Block(3);
  Shm_Put_Byte(&req(0, SLOT_CGI).door_request[0], 3);
  Block();
  ASSERT_EQ(door_machines[0][0].lock_state, LOCK_OPEN) << "3 opens a kind-12 lock";
  Block(29);
  EXPECT_EQ(door_machines[0][0].lock_state, LOCK_OPEN);
  Block();
  EXPECT_EQ(door_machines[0][0].lock_state, LOCK_RELEASE);
  Block();
  EXPECT_EQ(door_machines[0][0].lock_state, LOCK_LOCKED);
  EXPECT_EQ(cfg().output_time[0], 100) << "the cut is not stored";
}

TEST_F(DoorControl, OpenTimeZeroIsStoredAsTenAndTheSecondLockFollows) {
  st().output_count = 2;
  st().output_type[1] = 4;
  cfg().output_time[0] = 0;
  cfg().output_time[1] = 7;
  Block(3);
  Shm_Put_Byte(&req(0, SLOT_CGI).door_request[0], 4);
  Block(2);
  EXPECT_EQ(cfg().output_time[0], 10);
  EXPECT_EQ(cfg().output_time[1], 10);
  EXPECT_EQ(cfg().changed, 1);
  EXPECT_EQ(Save_Changed, 1);
}

TEST_F(DoorControl, AnUnlockingScheduleOpensTheDoorUntilItEnds) {
  Lock_Door();
  nrv_work.general_settings.schedule_action[0] = 8;  // door B action of unit 0 door 0
  nrv_work.system_state.schedule_state[0] = 1;
  Block();
  EXPECT_EQ(door_machines[0][0].lock_state, LOCK_UNLOCKED);
  EXPECT_EQ(door_machines[0][0].lock_reason, LOCK_REASON_SCHEDULE);
  nrv_work.system_state.schedule_state[0] = 0;
  Block();
  EXPECT_EQ(door_machines[0][0].lock_state, LOCK_LOCKED);
}

TEST_F(DoorControl, ALockedDoorThatOpensIsABreach) {
  Lock_Door();
  Door(CONTACT_OPEN, CONTACT_CLOSED);
  Block();
  EXPECT_EQ(door_machines[0][0].door_state, DOOR_BREACH);
  EXPECT_EQ(st().message_status[0], 5);
}

// The lock output vanishes while the door is locked: both machines start
// over and no command is written through a missing slot.
TEST_F(DoorControl, ALockSensorVanishingRestartsBothMachines) {
  Lock_Door();
  st().output_type[0] = 1;
  Block();
  EXPECT_EQ(door_machines[0][0].lock_state, LOCK_START);
  EXPECT_EQ(door_machines[0][0].door_state, DOOR_NO_SENSORS);
  EXPECT_EQ(st().message_status[0], 1);
  for (uint8_t b : req(0, SLOT_DAEMON).output_request) EXPECT_EQ(b, 0);
}

// Requests follow each other run by run, each taken once.
TEST_F(DoorControl, WebRequestsOpenUnlockAndLockInTurn) {
  Lock_Door();
  uint8_t* field = &req(0, SLOT_CGI).door_request[0];
  Shm_Put_Byte(field, 4);
  Block();
  ASSERT_EQ(door_machines[0][0].lock_state, LOCK_OPEN);
  Shm_Put_Byte(field, 3);
  Block();
  ASSERT_EQ(door_machines[0][0].lock_state, LOCK_UNLOCKED);
  Shm_Put_Byte(field, 2);
  Block();
  EXPECT_EQ(door_machines[0][0].lock_state, LOCK_LOCKED);
  EXPECT_EQ(Shm_Get_Byte(field), 0);
}

TEST_F(DoorControl, KindsOfLockCommands) {
  const struct {
    uint8_t kind, lock, unlock;
  } cases[] = {{4, 2, 1}, {5, 2, 1}, {6, 1, 2}, {13, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    SetUp();
    st().output_type[0] = c.kind;
    EXPECT_EQ(Next_Lock_Command(10), c.lock);
    st().output_state[0] = 8;
    Block(2);
    Shm_Put_Byte(&req(0, SLOT_CGI).door_request[0], 4);
    EXPECT_EQ(Next_Lock_Command(3), c.unlock);
  }
}

}  // namespace
