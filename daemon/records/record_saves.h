// The record files whose saves the daemon answers for. A save that failed
// (a full or broken flash) leaves its file owed: the change stays in the
// working copy and is saved again every 10 s until it is on the flash, and
// the operators hear once that the file could not be saved and once that it
// was saved at last.
#pragma once
#include <cstdint>

#include "daemon/records/record_file.h"

enum SavedRecord : uint8_t {
  SAVED_CONFIG,         // NRV.CFG
  SAVED_NET_CONFIG,     // NET.CFG
  SAVED_ACCESS,         // NRV.ACC
  SAVED_COMBINATIONS,   // NRV.CMB
  SAVED_USERS,          // NRV.PWD
  SAVED_EVENT_LOGS,     // EVENT.LOGS
  SAVED_ALARM_HISTORY,  // ALARM.HISTORY
  SAVED_RECORDS,
};

struct SaveMark {
  uint8_t owed;    // the last save failed
  uint8_t told;    // the failure was told as an event
  uint32_t stamp;  // `now` of the last failed try
};
extern SaveMark save_marks[SAVED_RECORDS];

// Each saver tells the outcome of its file: a failure leaves it owed from
// now on, a success clears the debt.
void Note_Record_Save(SavedRecord record, FileStatus status);
