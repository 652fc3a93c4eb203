// The record files whose saves the daemon answers for. A save that failed
// (a full or broken flash) leaves its file owed: the change stays in the
// working copy and is saved again every 10 s until it is on the flash, and
// the operators hear once that the file could not be saved and once that it
// was saved at last. While a file is owed the pages know it (its bit in the
// segment), and an empty marker "FILE.lost" stands beside the record files,
// or in /tmpfs/tmp when the flash takes not even an empty file: however the
// daemon ends, its next start tells the loss.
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

// The file of each record, in the working folder.
extern const char* const saved_record_names[SAVED_RECORDS];

struct SaveMark {
  uint8_t owed;    // the last save failed
  uint8_t told;    // the failure was told as an event
  uint8_t marked;  // its marker FILE.lost is written
  uint32_t stamp;  // `now` of the last failed try
};
extern SaveMark save_marks[SAVED_RECORDS];

// Each saver tells the outcome of its file: a failure leaves it owed from
// now on and writes its marker; a success clears the debt and removes it.
void Note_Record_Save(SavedRecord record, FileStatus status);

// Writes the owed files' bits into the segment (at the start, and into a
// segment made anew).
void Publish_Records_Owed();

// Writes the marker of an owed file where one fits, once; false when none did.
bool Write_Lost_Marker(SavedRecord record);

// At the start, before any record file is saved: no file is owed yet; returns
// the files whose marker the last run left (bits by SavedRecord).
uint32_t Find_Lost_Markers();

// Removes a file's markers from the last run, unless it is owed again now.
void Remove_Lost_Markers(SavedRecord record);
