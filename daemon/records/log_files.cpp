/*
 * Saves and reads the event ring and the alarm history ring of nrv_work, each as a record file
 * with a single block, written in shared mode. Each file's header carries its own date word plus
 * the shared format and magic values and the ring's size, and the same values are given to
 * Read_Record_File when the file is read. Each save's result goes to Note_Record_Save under its
 * own flag; each read checks the ring position once the file reads as FS_OK.
 */
#include "daemon/records/log_files.h"

#include <cstdio>
#include <cstring>

#include "daemon/base/shared_copy.h"
#include "daemon/records/record_saves.h"

namespace {

// The same magic, format and date words are written by the saves and passed to the reads.
constexpr uint32_t LOG_FILE_MAGIC = 0x12345678;
constexpr uint32_t LOG_FILE_FORMAT = 2;
constexpr uint32_t EVENT_LOGS_DATE = 0x20070222;
constexpr uint32_t ALARM_HISTORY_DATE = 0x20100728;

// The history writer wraps before it writes, so 150 is a position it saves.
constexpr uint8_t EVENT_INDEX_MAX = 149;
constexpr uint8_t HISTORY_INDEX_MAX = 150;

}  // namespace

void Save_Event_Logs() {
  RecordBlock block{&nrv_work.event_log, sizeof nrv_work.event_log};
  Note_Record_Save(SAVED_EVENT_LOGS,
                   Write_Record_File(EVENT_LOGS_PATH, "EVENT.LOGS",
                                     {EVENT_LOGS_DATE, LOG_FILE_FORMAT, LOG_FILE_MAGIC, sizeof nrv_work.event_log},
                                     &block, 1, RECORD_MODE_SHARED));
}

void Save_Alarm_History() {
  RecordBlock block{&nrv_work.alarm_history, sizeof nrv_work.alarm_history};
  Note_Record_Save(SAVED_ALARM_HISTORY,
                   Write_Record_File(ALARM_HISTORY_PATH, "ALARM.HISTORY",
                                     {ALARM_HISTORY_DATE, LOG_FILE_FORMAT, LOG_FILE_MAGIC,
                                      sizeof nrv_work.alarm_history},
                                     &block, 1, RECORD_MODE_SHARED));
}

FileStatus Read_Event_Logs() {
  RecordBlock block{&nrv_work.event_log, sizeof nrv_work.event_log};
  // The dirty flag is raised before the read, so it is set whatever the read returns.
  event_log_dirty = 1;
  FileStatus status = Read_Record_File(EVENT_LOGS_PATH, EVENT_LOGS_DATE, LOG_FILE_FORMAT,
                                       LOG_FILE_MAGIC, &block, 1);
  // The position indexes the ring: one outside it is a damaged file.
  if (status == FS_OK && nrv_work.event_log.event_index > EVENT_INDEX_MAX) status = FS_INVALID;
  return status;
}

FileStatus Read_Alarm_History() {
  RecordBlock block{&nrv_work.alarm_history, sizeof nrv_work.alarm_history};
  alarm_history_dirty = 1;
  FileStatus status = Read_Record_File(ALARM_HISTORY_PATH, ALARM_HISTORY_DATE, LOG_FILE_FORMAT,
                                       LOG_FILE_MAGIC, &block, 1);
  // Unlike the event ring, position 150 passes here; only 151 or more is FS_INVALID.
  if (status == FS_OK && nrv_work.alarm_history.history_index > HISTORY_INDEX_MAX) status = FS_INVALID;
  return status;
}
