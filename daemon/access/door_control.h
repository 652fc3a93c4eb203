// The two doors of each access unit, once per 1000 ms block: the lock
// machine decides locked, unlocked for good or open for the open time (from
// codes, cards, open buttons, web and SNMP requests and the schedules); the
// door machine follows the door contact and the lock feedback, sends the
// lock commands through client slot 0's set requests and sets the unit's
// door message (2d) and access message (2d + 1).
#pragma once
#include <cstdint>

#include "common/segment.h"

enum LockState : uint8_t {
  LOCK_START = 0,
  LOCK_LOCKED = 1,
  LOCK_UNLOCKED = 2,
  LOCK_OPEN = 3,
  LOCK_RELEASE = 4,
};

enum DoorState : uint8_t {
  DOOR_START = 0,
  DOOR_NO_SENSORS = 1,
  DOOR_OPEN = 2,
  DOOR_CLOSED = 3,
  DOOR_LOCKING = 4,
  DOOR_LOCK_CONFIRM = 5,
  DOOR_LOCKED = 6,
  DOOR_LOCK_REQUEST = 7,
  DOOR_UNLOCK = 8,
  DOOR_UNLOCK_OPEN = 9,
  DOOR_DENIED = 11,
  DOOR_LOCK_FAULT = 12,
  DOOR_BREACH = 13,
};

// Why the lock is as it is; also the value the access message shows.
enum LockReason : uint8_t {
  LOCK_REASON_UNLOCKED = 11,
  LOCK_REASON_LOCKED = 13,
  LOCK_REASON_BUTTON = 14,
  LOCK_REASON_CODE = 15,
  LOCK_REASON_SNMP = 16,
  LOCK_REASON_WEB = 17,
  LOCK_REASON_SCHEDULE = 18,
};

// The machines of one door, kept between runs.
struct DoorMachines {
  uint8_t lock_state;
  uint8_t lock_reason;
  uint32_t lock_stamp;
  uint8_t door_state;
  uint32_t stamp1;
  uint32_t stamp2;
  uint8_t message_value;
  uint8_t message_code;
  uint8_t reason_reported;
  uint8_t kind10_sent;
};

extern DoorMachines door_machines[UNIT_COUNT][2];

// Lock mode per door that survives a restart of the machines (2 locked,
// 3 unlocked for good); 2 at start.
extern uint8_t door_lock_mode[UNIT_COUNT][2];

// One run over the access units (card users first).
void Run_Door_Control();

// Back to the process-start state (start-up and tests).
void Reset_Door_Control();
