// The door machines block by block on a fake 1000 ms clock, with the
// segment in process memory: an access unit with a door contact, lock
// feedback, open button and code reader on door 1, its lock on output 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/shm.h"
#include "common/shm_field.h"
#include "daemon/access/access_codes.h"
#include "daemon/access/door_control.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/units/panel_requests.h"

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
    st(u).sensor_count = 8;
    st(u).output_count = 1;
    Fit_Door(u, 0, lock_kind);
    memset(st(u).message_status, 1, sizeof st(u).message_status);
  }
  // Door d: contact slot 3d, lock feedback 3d + 1, button 3d + 2, reader
  // 6 + d, lock output 3d; closed, codes and buttons may open it for 5 s.
  void Fit_Door(int u, int d, uint8_t lock_kind) {
    const int first = 3 * d;
    cfg(u).sensor_type[first] = 4;
    cfg(u).sensor_type[first + 1] = 15;
    cfg(u).sensor_type[first + 2] = 14;
    cfg(u).sensor_type[6 + d] = 20;
    cfg(u).output_switch[first] = 1;
    cfg(u).output_time[first] = 5;
    st(u).output_type[first] = lock_kind;
    st(u).sensor_state[first] = st(u).sensor_state[first + 1] = CONTACT_CLOSED;
  }
  void Door(uint8_t contact, uint8_t lock) {
    st().sensor_state[0] = contact;
    st().sensor_state[1] = lock;
  }
  // Door 2 as well, its lock of kind 4.
  void Second_Door(int u) {
    st(u).output_count = 4;
    Fit_Door(u, 1, 4);
  }
  // Units 0 and 1 with both doors closed and every lock machine locked.
  void Two_Units_Four_Doors() {
    Access_Unit(1, 4);
    Second_Door(0);
    Second_Door(1);
    Block();
    for (int u = 0; u < 2; u++)
      for (int d = 0; d < 2; d++) ASSERT_EQ(door_machines[u][d].lock_state, LOCK_LOCKED) << u << d;
  }
  int Open_Doors() {
    int n = 0;
    for (int u = 0; u < 2; u++)
      for (int d = 0; d < 2; d++) n += door_machines[u][d].lock_state == LOCK_OPEN;
    return n;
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
  // Blocks until the next lock command, the blocks it took in *blocks.
  uint8_t Next_Lock_Command(int max, int* blocks) {
    for (*blocks = 1; *blocks <= max; ++*blocks) {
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

// A door that stays shut while its lock does not confirm: the bolt never
// engages (kinds 4, 5 and 13 see it through the feedback, 6 and 12 wait for
// it), or the feedback is lost after the lock command. Either ends in the
// lock fault with door message 5 more than 30 s on.
TEST_F(DoorControl, ALockThatNeverConfirmsEndsInTheLockFault) {
  const struct {
    uint8_t kind;
    bool commanded;  // the lock command went out before the feedback was lost
  } cases[] = {
      {4, false}, {5, false}, {13, false}, {6, false}, {12, false},
      {6, true},  {12, true}, {13, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << (c.commanded ? " commanded" : ""));
    SetUp();
    st().output_type[0] = c.kind;
    if (c.commanded) {
      ASSERT_NE(Next_Lock_Command(10), 0);
      ASSERT_EQ(door_machines[0][0].door_state, DOOR_LOCKING);
      Door(CONTACT_CLOSED, CONTACT_OPEN);
    } else {
      Door(CONTACT_CLOSED, CONTACT_OPEN);
      Block(2);
      ASSERT_EQ(door_machines[0][0].door_state, DOOR_CLOSED);
    }
    Block(29);
    EXPECT_NE(door_machines[0][0].door_state, DOOR_LOCK_FAULT);
    EXPECT_NE(st().message_status[0], 5);
    Block(6);
    EXPECT_EQ(door_machines[0][0].door_state, DOOR_LOCK_FAULT);
    EXPECT_EQ(st().message_status[0], 5);
    EXPECT_EQ(Lock_Command(), 0) << "no lock command while the bolt is open";
  }
}

// Kinds 4 and 5 wait 20 s for the unit to report the lock, then send it again.
TEST_F(DoorControl, AnUnconfirmedLockIsSentAgainAfterTwentySeconds) {
  for (uint8_t kind : {4, 5}) {
    SCOPED_TRACE(int(kind));
    SetUp();
    st().output_type[0] = kind;
    ASSERT_EQ(Next_Lock_Command(8), 2);
    ASSERT_EQ(door_machines[0][0].door_state, DOOR_LOCK_CONFIRM);
    int blocks = 0;
    EXPECT_EQ(Next_Lock_Command(30, &blocks), 2);
    EXPECT_GE(blocks, 20);
    EXPECT_LE(blocks, 22);
    EXPECT_EQ(door_machines[0][0].door_state, DOOR_LOCK_CONFIRM);
    // Confirmed at last: locked, no further command.
    st().output_state[0] = 6;
    Block();
    EXPECT_EQ(door_machines[0][0].door_state, DOOR_LOCKED);
    EXPECT_EQ(Next_Lock_Command(25), 0);
  }
}

// The open button (sensor types 13, 14 and 16) opens like a code, only where
// codes and buttons may open the door; elsewhere it is refused (message 19).
TEST_F(DoorControl, TheOpenButtonOpensOnlyWithTheOpenSwitch) {
  const struct {
    uint8_t type;
    int32_t open_switch;
    uint8_t lock_state, access_message;
  } cases[] = {
      {14, 1, LOCK_OPEN, LOCK_REASON_BUTTON}, {13, 1, LOCK_OPEN, LOCK_REASON_BUTTON},
      {16, 1, LOCK_OPEN, LOCK_REASON_BUTTON}, {14, 0, LOCK_LOCKED, 19},
      {14, 2, LOCK_LOCKED, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " switch " << c.open_switch);
    SetUp();
    cfg().sensor_type[2] = c.type;
    cfg().output_switch[0] = c.open_switch;
    Lock_Door();
    st().sensor_state[2] = 4;
    Block();
    EXPECT_EQ(door_machines[0][0].lock_state, c.lock_state);
    EXPECT_EQ(st().message_status[1], c.access_message);
    EXPECT_EQ(door_open_beep, 0) << "only a code beeps";
    if (c.lock_state == LOCK_OPEN) {
      EXPECT_EQ(Lock_Command(), 0);
      Block();
      EXPECT_EQ(Lock_Command(), 1) << "unlocked";
    }
  }
}

// Kind 10 locks without waiting for the unit's confirmation, and locks again
// once while the opened door stands open.
TEST_F(DoorControl, KindTenLocksAtOnceAndAgainWhenOpened) {
  st().output_type[0] = 10;
  ASSERT_EQ(Next_Lock_Command(8), 1) << "kind 10 locks with 1";
  EXPECT_EQ(door_machines[0][0].door_state, DOOR_LOCKED);
  EXPECT_EQ(st().message_status[0], 13);
  Shm_Put_Byte(&req(0, SLOT_CGI).door_request[0], 4);
  EXPECT_EQ(Next_Lock_Command(2), 2) << "unlocked by the web request";
  Door(CONTACT_OPEN, CONTACT_OPEN);
  std::string commands;
  for (int i = 0; i < 8; i++) {
    Block();
    if (uint8_t command = Lock_Command()) commands += static_cast<char>('0' + command);
  }
  EXPECT_EQ(commands, "21") << "unlock as the reason is shown, then one lock while open";
  EXPECT_EQ(st().message_status[0], 11);
  // Shut again: locked once more after the 2 s wait.
  Door(CONTACT_CLOSED, CONTACT_CLOSED);
  EXPECT_EQ(Next_Lock_Command(8), 1);
  EXPECT_EQ(door_machines[0][0].door_state, DOOR_LOCKED);
}

// A refused code shows message 19; in card mode the reader is set back to
// idle at once, so the next card is read.
TEST_F(DoorControl, ADeniedCodeResetsTheReaderOnlyInCardMode) {
  for (uint8_t card_mode : {0, 1}) {
    SCOPED_TRACE(int(card_mode));
    SetUp();
    nrv_work.system_state.kaba_mpr = card_mode;
    Lock_Door();
    st().sensor_state[6] = READER_DENIED;
    Block();
    EXPECT_EQ(door_machines[0][0].door_state, DOOR_DENIED);
    EXPECT_EQ(st().message_status[1], 19);
    Block();
    EXPECT_EQ(st().sensor_state[6], card_mode ? READER_IDLE : READER_DENIED);
    EXPECT_EQ(door_machines[0][0].lock_state, LOCK_LOCKED);
  }
}

// With the eight-eyes option a code opens nothing alone: the doors of a unit
// pair open once all four readers gave a code, one after the other, inside
// the window.
TEST_F(DoorControl, EightEyesOpenTheDoorsOnlyWithAllFourCodes) {
  const struct {
    int readers;      // readers that gave a code, in turn
    uint32_t pause;   // ms between two of them
    int open;
  } cases[] = {{4, 1000, 4}, {3, 1000, 0}, {4, 12000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.readers << " readers " << c.pause << " ms apart");
    SetUp();
    nrv_work.system_state.access_eight_eyes = 30;
    Two_Units_Four_Doors();
    for (int r = 0; r < c.readers; r++) {
      const int u = r / 2, slot = 6 + r % 2;
      st(u).sensor_value[slot] = 100 + r;
      st(u).sensor_state[slot] = READER_GRANTED;
      now += c.pause - 1000;
      Block();
      st(u).sensor_state[slot] = READER_IDLE;  // the reader's own time-out
      if (r < 3) {
        EXPECT_EQ(Open_Doors(), 0) << "after reader " << r;
      }
    }
    Block();
    EXPECT_EQ(Open_Doors(), c.open);
    if (c.open) {
      EXPECT_EQ(door_machines[1][1].lock_reason, LOCK_REASON_CODE);
      // Codes no code list line names: shown as "code", never by their digits.
      EXPECT_EQ(door_user[0][1], DOOR_USER_CODE);
      EXPECT_EQ(door_user[1][0], DOOR_USER_CODE);
    }
  }
}

// Four single built-in codes, one at each door of a unit pair: the codes of
// a unit must come from the same code text (index); then all four doors open
// through their open requests. A reader's own grant opens nothing.
TEST_F(DoorControl, FourPersonCheckOpensFourDoors) {
  const struct {
    uint8_t index[4];  // code text of unit 0 door 1, door 2, unit 1 door 1, door 2
    int32_t code[4];
    int open;
  } cases[] = {
      {{2, 2, 5, 5}, {11, 12, 21, 22}, 4},
      {{2, 3, 5, 5}, {11, 12, 21, 22}, 0},  // unit 0's codes from different texts
      {{2, 2, 5, 5}, {11, 12, 11, 22}, 0},  // one person at two doors
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index[1] << " " << c.code[2]);
    SetUp();
    nrv_work.system_state.eight_eyes_se = 30;
    Two_Units_Four_Doors();
    for (int e = 0; e < 4; e++) {
      const int u = e / 2, d = e % 2;
      AccessDoorCodes& codes = nrv_work.access_table.door[u][d];
      snprintf(codes.code_range[c.index[e]], ACCESS_CODE_TEXT, "%d", c.code[e]);
      codes.mode[c.index[e]] = 3;
      st(u).sensor_value[6 + d] = c.code[e];
      st(u).sensor_state[6 + d] = READER_GRANTED;
      ASSERT_NE(Check_Builtin_Codes(static_cast<uint8_t>(u), static_cast<uint8_t>(6 + d)), ACCESS_NO_MATCH);
    }
    Block();
    EXPECT_EQ(Open_Doors(), c.open);
    for (int e = 0; e < 4 && c.open; e++) {
      EXPECT_EQ(door_machines[e / 2][e % 2].lock_reason, LOCK_REASON_CODE);
      EXPECT_EQ(door_user[e / 2][e % 2], DOOR_USER_CODE);  // built-in codes have no user number
    }
  }
}

}  // namespace
