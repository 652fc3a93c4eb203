// The region no record of the units owns: nrvlogin's table of failed logins
// at its start, nrv_main's marks at its end (common/loaded_mark.h).
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct ReservedArea {
  uint8_t login_guard[5872];  // web/login/login_guard.h
  // The record files whose last save failed (a full flash): one bit each,
  // as RECORD_OWED_* says; the pages tell a post to such a file that it is
  // not saved yet. Written by nrv_main in place.
  uint32_t records_owed;
  // The start time (clock ticks after boot, as /proc/PID/stat tells it) of
  // the nrv_main that set records_loaded, low word first: a later process
  // under a recycled pid does not match it. Written before the pid.
  uint32_t loaded_start[2];
  // The pid of the nrv_main that loaded the record files into this segment;
  // 0 from its start until they are loaded, and again from the start of its
  // stop. Until then its start would overwrite a change posted to the
  // segment, and after that no save would take it. Read and written in place.
  uint32_t records_loaded;
};
#pragma pack(pop)
static_assert(sizeof(ReservedArea) == 5888);
static_assert(offsetof(ReservedArea, records_owed) == 5872);
static_assert(offsetof(ReservedArea, loaded_start) == 5876);
static_assert(offsetof(ReservedArea, records_loaded) == 5884);

// The bits of records_owed, one per record file.
enum RecordOwed : uint32_t {
  RECORD_OWED_CONFIG = 1u << 0,         // NRV.CFG
  RECORD_OWED_NET_CONFIG = 1u << 1,     // NET.CFG
  RECORD_OWED_ACCESS = 1u << 2,         // NRV.ACC
  RECORD_OWED_COMBINATIONS = 1u << 3,   // NRV.CMB
  RECORD_OWED_USERS = 1u << 4,          // NRV.PWD
  RECORD_OWED_EVENT_LOGS = 1u << 5,     // EVENT.LOGS
  RECORD_OWED_ALARM_HISTORY = 1u << 6,  // ALARM.HISTORY
};
